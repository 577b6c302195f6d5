/*
 * Holds one optional replacement per system call, all behind a single mutex. Each wrapper copies
 * its handler under the lock, then calls the copy if it is set and the real system function
 * otherwise. Setting a handler swaps it under the same lock, so a test may install or clear
 * handlers while other threads call through.
 */
#include "Seams.h"

#include <ctime>
#include <mutex>

namespace seams {
namespace {
std::mutex g_lock;
MessageBoxHandler g_messageBox;
DebugOutputHandler g_debugOutput;
ClockHandler g_clock;
PauseHandler g_pause;
TickClock g_tickClock;

// The copy keeps the handler alive while it runs, even if another thread replaces or clears it
// meanwhile.
template <typename T>
T Copy(const T& handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    return handler;
}
}  // namespace

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
    // Called outside the lock: a handler may itself show or log something.
    if (auto handler = Copy(g_messageBox)) return handler(owner, text, caption, flags);
    return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

void WriteDebugOutput(const std::wstring& text) {
    if (auto handler = Copy(g_debugOutput)) {
        handler(text);
        return;
    }
    OutputDebugStringW(text.c_str());
}

std::int64_t CurrentUnixTime() {
    if (auto clock = Copy(g_clock)) return clock();
    // std::time counts seconds since 1970; the cast widens it to the 64-bit return whatever the
    // width of time_t.
    return static_cast<std::int64_t>(std::time(nullptr));
}

void RetryPause(unsigned milliseconds) {
    if (auto handler = Copy(g_pause)) {
        handler(milliseconds);
        return;
    }
    Sleep(milliseconds);
}

std::uint64_t TickCount() {
    if (auto clock = Copy(g_tickClock)) return clock();
    return GetTickCount64();
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_messageBox = std::move(handler);
}

void SetDebugOutputHandler(DebugOutputHandler handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_debugOutput = std::move(handler);
}

void SetClock(ClockHandler clock) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_clock = std::move(clock);
}

void SetPauseHandler(PauseHandler handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_pause = std::move(handler);
}

void SetTickClock(TickClock clock) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_tickClock = std::move(clock);
}

}  // namespace seams

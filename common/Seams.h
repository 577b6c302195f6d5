#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

// Points where tests replace what the system would otherwise do for real:
// a message box that would block a test, debugger output a test wants to
// read, the current time, and the pauses between two attempts of a retry
// loop (history store and server alike).
namespace seams {

using MessageBoxHandler = std::function<int(HWND owner, const std::wstring& text,
                                            const std::wstring& caption, UINT flags)>;
using DebugOutputHandler = std::function<void(const std::wstring& text)>;
using ClockHandler = std::function<std::int64_t()>;
using PauseHandler = std::function<void(unsigned milliseconds)>;
using TickClock = std::function<std::uint64_t()>;

// Shows a message box, or hands it to the installed handler.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);
// OutputDebugStringW, or the installed handler.
void WriteDebugOutput(const std::wstring& text);
// Seconds since 1970 (UTC), or the installed clock.
std::int64_t CurrentUnixTime();
// Sleep, or the installed handler.
void RetryPause(unsigned milliseconds);
// Milliseconds on a clock that never goes back (GetTickCount64), or the
// installed one: for waits that a clock set back must not lengthen.
std::uint64_t TickCount();

// An empty handler restores the real behaviour.
void SetMessageBoxHandler(MessageBoxHandler handler);
void SetDebugOutputHandler(DebugOutputHandler handler);
void SetClock(ClockHandler clock);
void SetPauseHandler(PauseHandler handler);
void SetTickClock(TickClock clock);

}  // namespace seams

/*
 * Waits on conditions in the end-to-end run by polling a predicate while pumping this thread's
 * window messages, and converts text between UTF-16 and UTF-8. WaitForExit builds on WaitUntil by
 * polling a process handle.
 */
#include "Wait.h"

#include <windows.h>

#include "StepFailure.h"

namespace e2e {

namespace {

// Drains every queued message, so windows owned by this thread keep responding while a step waits.
void ServeMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    // The first call, with no buffer, returns the byte count; the second fills a string of that
    // size.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

void WaitUntil(const std::string& what, DWORD milliseconds, const std::function<bool()>& done) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
        if (done()) return;
        if (GetTickCount64() >= deadline) {
            // substr(0, 4) shortens to_string's six decimals: 15000 ms gives "15.000000", shown as
            // "15.0".
            throw StepFailure(what + " did not happen within " + std::to_string(milliseconds / 1000.0).substr(0, 4) + " s");
        }
        // Sleeps up to 50 ms but wakes early on input to this thread, so done() is asked again
        // soon.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        ServeMessages();
    }
}

DWORD WaitForExit(const std::string& what, HANDLE process, DWORD milliseconds) {
    // A zero timeout only tests whether the process has ended; WaitUntil's loop does the waiting.
    WaitUntil(what, milliseconds, [process] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; });
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code;
}

}  // namespace e2e

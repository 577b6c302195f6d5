#include "ThreadWait.h"

#include "PumpingWait.h"

namespace {

BOOL CALLBACK StopAtFirst(HWND, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

}  // namespace

bool ThisThreadOwnsWindows() {
    bool found = false;
    EnumThreadWindows(GetCurrentThreadId(), &StopAtFirst, reinterpret_cast<LPARAM>(&found));
    if (found) return true;
    // Message-only windows are not enumerated with the others.
    const DWORD thread = GetCurrentThreadId();
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
        if (GetWindowThreadProcessId(window, nullptr) == thread) return true;
    }
    return false;
}

void WaitDispatchingMessages(HANDLE handle) { WaitDispatchingMessages(handle, INFINITE); }

bool WaitDispatchingMessages(HANDLE handle, DWORD timeoutMs) {
    if (!ThisThreadOwnsWindows()) return WaitForSingleObject(handle, timeoutMs) == WAIT_OBJECT_0;
    return winui::WaitPumping({handle}, timeoutMs) == WAIT_OBJECT_0;
}

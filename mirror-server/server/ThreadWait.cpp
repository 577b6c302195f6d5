#include "ThreadWait.h"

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
    const ULONGLONG start = GetTickCount64();
    const auto remaining = [&]() -> DWORD {
        if (timeoutMs == INFINITE) return INFINITE;
        const ULONGLONG spent = GetTickCount64() - start;
        return spent >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - spent);
    };
    for (;;) {
        const DWORD result = MsgWaitForMultipleObjectsEx(1, &handle, remaining(), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (result == WAIT_OBJECT_0) return true;
        if (result != WAIT_OBJECT_0 + 1) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Leave the quit for the thread's own loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return WaitForSingleObject(handle, remaining()) == WAIT_OBJECT_0;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

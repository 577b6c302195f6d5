#include "ThreadWait.h"

#include "PumpingWait.h"

namespace {

BOOL CALLBACK StopAtFirst(HWND, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

struct WindowSearch {
    DWORD thread;
    bool found;
};

BOOL CALLBACK StopAtThreadsWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    if (GetWindowThreadProcessId(window, nullptr) != search->thread) return TRUE;
    search->found = true;
    return FALSE;
}

// Tries at finding the parent of all message-only windows through one of
// them, which another program may destroy meanwhile.
constexpr int kMessageRootTries = 100;

bool OwnsMessageOnlyWindow(DWORD thread) {
    // Walking the message-only windows of the whole desktop one by one with
    // FindWindowEx ends early whenever another program destroys the window
    // the walk stands on. Enumerating the children of their common parent
    // goes over one list taken at once.
    for (int attempt = 0; attempt < kMessageRootTries; ++attempt) {
        const HWND first = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr);
        if (!first) return false;
        const HWND root = GetAncestor(first, GA_PARENT);
        if (!root) continue;
        WindowSearch search{thread, false};
        EnumChildWindows(root, &StopAtThreadsWindow, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    return false;
}

}  // namespace

bool ThisThreadOwnsWindows() {
    bool found = false;
    EnumThreadWindows(GetCurrentThreadId(), &StopAtFirst, reinterpret_cast<LPARAM>(&found));
    if (found) return true;
    // Message-only windows are not enumerated with the others.
    return OwnsMessageOnlyWindow(GetCurrentThreadId());
}

void WaitDispatchingMessages(HANDLE handle) { WaitDispatchingMessages(handle, INFINITE); }

bool WaitDispatchingMessages(HANDLE handle, DWORD timeoutMs) {
    if (!ThisThreadOwnsWindows()) return WaitForSingleObject(handle, timeoutMs) == WAIT_OBJECT_0;
    return winui::WaitPumping({handle}, timeoutMs) == WAIT_OBJECT_0;
}

/*
 * Finds a top-level window by its process, class name and title, and can post a command to it once
 * it appears. FindProcessWindow walks the windows with EnumWindows and stops at the first match.
 * ClickProcessWindow polls it until a deadline.
 */
#include "ProcessWindows.h"

#include <string>

namespace testsupport {
namespace {

std::wstring Read(HWND window, int (*read)(HWND, LPWSTR, int)) {
    // The buffer is zeroed, so a failed read gives an empty string. Longer text is cut at 255
    // characters and then cannot match.
    wchar_t text[256] = {};
    read(window, text, 256);
    return text;
}

int ClassName(HWND window, LPWSTR text, int size) { return GetClassNameW(window, text, size); }
// Never waits on a hung window, unlike GetWindowTextW.
int Title(HWND window, LPWSTR text, int size) { return InternalGetWindowText(window, text, size); }

}  // namespace

HWND FindProcessWindow(DWORD processId, const wchar_t* className, const wchar_t* title) {
    struct Search {
        DWORD processId;
        const wchar_t* className;
        const wchar_t* title;
        HWND found;
    } search{processId, className, title, nullptr};
    // A capture-free lambda converts to the WNDPROC-style callback; the search state travels
    // through LPARAM instead. Returning FALSE stops the enumeration at the first match.
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // The owner is checked first, so windows of other processes are never read.
            if (owner != s.processId || Read(window, &ClassName) != s.className || Read(window, &Title) != s.title)
                return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool ClickProcessWindow(DWORD processId, const wchar_t* className, const wchar_t* title, int commandId,
                        DWORD milliseconds) {
    // GetTickCount64 does not wrap, so the deadline holds even on a long-running machine.
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (GetTickCount64() < end) {
        if (HWND window = FindProcessWindow(processId, className, title)) {
            // The message is posted, not sent: the call returns before the window handles the
            // command.
            PostMessageW(window, WM_COMMAND, commandId, 0);
            return true;
        }
        Sleep(20);
    }
    return false;
}

}  // namespace testsupport

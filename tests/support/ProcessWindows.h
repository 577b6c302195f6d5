#pragma once
#include <windows.h>

// Top-level windows found by class and title among one process's windows
// only: every test program shares the display (and Wine's window list) with
// the tests running beside it, whose boxes may carry the same caption.
namespace testsupport {

HWND FindProcessWindow(DWORD processId, const wchar_t* className, const wchar_t* title);

// Looks every 20 ms, up to the given time, for such a window and posts it a
// click of `commandId`; true when one was found.
bool ClickProcessWindow(DWORD processId, const wchar_t* className, const wchar_t* title, int commandId,
                        DWORD milliseconds);

}  // namespace testsupport

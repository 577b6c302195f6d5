#pragma once
#include <windows.h>

#include <initializer_list>

// Waits for a handle (a thread ending, an event) while the calling UI thread
// keeps serving its messages, so a thread that sends this thread's windows a
// message while it is being waited for cannot dead-lock the two. A WM_QUIT
// that arrives meanwhile is kept and posted again once the wait is over.
namespace winui {

// WAIT_OBJECT_0 + index of the signalled handle, WAIT_TIMEOUT, or WAIT_FAILED
// (also for no handles or more than the system can wait for).
DWORD WaitPumping(std::initializer_list<HANDLE> handles, DWORD timeoutMs);
DWORD WaitPumping(const HANDLE* handles, DWORD count, DWORD timeoutMs);

}  // namespace winui

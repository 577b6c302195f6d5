#pragma once
#include <windows.h>

// Waits for a handle without time-out. On a thread that owns windows it
// keeps dispatching their messages meanwhile, so work on another thread
// that sends messages to those windows can finish.
void WaitDispatchingMessages(HANDLE handle);
// The same with a bound: whether the handle was signalled in time.
bool WaitDispatchingMessages(HANDLE handle, DWORD timeoutMs);

// Whether the calling thread owns at least one window.
bool ThisThreadOwnsWindows();

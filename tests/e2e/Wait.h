#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace e2e {

// How long a window, or a state the programs reach after an action, may take
// to show under load.
constexpr DWORD kUiMs = 15000;

// Waits until `done` is true, asking it again every few milliseconds while
// serving this thread's messages; throws StepFailure naming `what` when it is
// still false after `milliseconds`.
void WaitUntil(const std::string& what, DWORD milliseconds, const std::function<bool()>& done);

// Waits for a process to end; throws StepFailure naming `what` when it runs
// on after `milliseconds`. Returns its exit code.
DWORD WaitForExit(const std::string& what, HANDLE process, DWORD milliseconds);

}  // namespace e2e

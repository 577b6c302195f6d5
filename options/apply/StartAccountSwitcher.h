#pragma once
#include <functional>
#include <string>

// Starts the account switcher "Flipstel.exe" from the folder of the running
// program (the host, not the plug-in library), with no arguments. The full
// path is given as the program to run and the command line holds it quoted,
// so a folder with blanks cannot start another program. True when it
// started.
bool StartAccountSwitcher();

namespace seams {
// The running program's full path as StartAccountSwitcher sees it; an empty
// handler restores GetModuleFileNameW of the process.
void SetHostExecutablePath(std::function<std::wstring()> handler);
}  // namespace seams

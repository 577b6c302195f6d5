#pragma once
#include <string>

// The plug-in library beside the given program (never found through the
// search order, so a copy in the current folder or on the PATH is not used).
std::wstring PluginPathBeside(const std::wstring& programPath);

// Loads the library by that full path and runs its StartPlugin until the
// plug-in's main loop ends. False when the library or export is missing.
// The library stays loaded: its threads run until the process ends.
bool RunPlugin(const std::wstring& libraryPath);

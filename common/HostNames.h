#pragma once

// Names the host program, the plug-in's tray window and the account switcher
// share across processes.
namespace host_names {

// One host per machine: the name lives in the global namespace, so a second
// start by another user logged on to the same machine finds it as well.
inline constexpr const wchar_t* kMutex = L"Global\\{E7E708FA-F8B3-4aa2-ADC7-8CF67E00E12E}";
// Broadcast by a second host start; the running tray window opens the history.
inline constexpr const wchar_t* kOpenWindowMessage = L"KelvarinOpenWindow";
inline constexpr const wchar_t* kTrayWindowClass = L"KelvarinTrayIcon";
inline constexpr const wchar_t* kTrayWindowTitle = L"KelvarinTrayWindow";
inline constexpr const wchar_t* kHostProgram = L"Ostravey.exe";
inline constexpr const wchar_t* kPluginLibrary = L"Quennel.dll";
inline constexpr const wchar_t* kApplicationName = L"Kelvarin";

}  // namespace host_names

#pragma once
#include <windows.h>

#include <functional>
#include <string>

// What the switcher restarts: the host's mutex, its tray window and program.
struct HostTarget {
    std::wstring mutexName;
    std::wstring trayClass;
    std::wstring trayTitle;
    std::wstring program;
};

// The installed host: the shared names, Ostravey.exe beside this program.
HostTarget InstalledHost();

// Whether a process holds the host's mutex.
bool HostIsRunning(const std::wstring& mutexName);

enum class TrayClose { NotFound, Closed, NoAnswer };
// Asks the host's tray window to close, waiting up to 5 s for an answer and
// not at all for a hung window.
TrayClose CloseTrayWindow(const HostTarget& host);

// Pauses the caller; the dialog passes a wait that keeps its window painted.
using PauseFunction = std::function<void(DWORD milliseconds)>;

// Ends the running host (through its tray window) and starts it again; with
// no host running, asks first and starts it only on Yes. False when the
// running host could not be ended or the program could not be started; true
// also when the user chose not to start it.
bool RestartHost(HWND owner, const HostTarget& host, const PauseFunction& pause);

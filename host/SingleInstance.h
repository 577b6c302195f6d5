#pragma once
#include <windows.h>

// The machine-wide host mutex, taken for the life of the object (not owned,
// only held open: its existence marks a running host).
class SingleInstance {
public:
    explicit SingleInstance(const wchar_t* mutexName);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Another process held the mutex when this one was made.
    bool AnotherIsRunning() const { return m_creationError == ERROR_ALREADY_EXISTS; }

private:
    HANDLE m_mutex;
    DWORD m_creationError;
};

// Asks the running instance's tray window to open the history window.
void BroadcastOpenWindow();

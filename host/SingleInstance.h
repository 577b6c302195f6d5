#pragma once
#include <windows.h>

// The session's host mutex, taken for the life of the object (not owned,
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

// The running instance makes its tray window a moment after it took the
// mutex (its plug-in is still loading): waits up to the given time for that
// window, checking every kTrayPollMs. False when none appeared.
constexpr DWORD kTrayWaitMs = 15000;
constexpr DWORD kTrayPollMs = 50;
bool WaitForTrayWindow(DWORD milliseconds);

// Asks the running instance's tray window to open the history window.
void BroadcastOpenWindow();

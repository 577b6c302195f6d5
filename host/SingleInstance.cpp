/*
 * Holds the session's host mutex open, and lets a later start wait for the running host's tray
 * window and then signal it.
 */
#include "SingleInstance.h"

#include "WindowMessages.h"

SingleInstance::SingleInstance(const wchar_t* mutexName)
    : m_mutex(CreateMutexW(nullptr, FALSE, mutexName)), m_creationError(GetLastError()) {}

SingleInstance::~SingleInstance() {
    if (m_mutex) CloseHandle(m_mutex);
}

bool WaitForTrayWindow(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        if (FindWindowW(wm::TRAY_WINDOW_CLASS, wm::TRAY_WINDOW_TITLE)) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(kTrayPollMs);
    }
}

void BroadcastOpenWindow() {
    const UINT message = RegisterWindowMessageW(wm::OPEN_WINDOW_MESSAGE);
    if (message != 0) PostMessageW(HWND_BROADCAST, message, 0, 0);
}

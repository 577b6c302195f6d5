#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>

#include "UniqueHandle.h"

// A borderless window that shows a picture on a thread of its own while the
// opening thread, which runs no message loop, upgrades the database. The
// picture needs GDI+ running for the holder's whole life.
class SplashScreen {
public:
    // A picture that failed to load has size zero: its window is empty.
    explicit SplashScreen(std::unique_ptr<Gdiplus::Image> picture, std::wstring title = L"",
                          HWND parent = nullptr);
    ~SplashScreen();
    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    // Starts the thread and waits until its window shows (at most 5 s).
    void Start();
    // Ends the thread, its window with it, and lets the picture go.
    void Stop();

private:
    static unsigned __stdcall SplashThread(void* holder);
    static LRESULT CALLBACK SplashWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunThread();
    POINT CenteredPosition(int width, int height) const;

    UniqueHandle m_thread;
    unsigned m_threadId = 0;
    UniqueHandle m_ready;
    std::unique_ptr<Gdiplus::Image> m_picture;
    HWND m_window = nullptr;
    std::wstring m_title;
    HWND m_parent = nullptr;
};

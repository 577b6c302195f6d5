/*
 * Shows a picture in a popup window run by a thread of its own. Start makes an auto-reset ready
 * event, then starts the thread and waits until the window shows or the thread ends. The thread
 * registers the class, centres the window on the monitor under the cursor, and stores the holder
 * in the window's user data. It then signals ready and pumps messages until WM_QUIT. Stop posts
 * WM_QUIT, waits for the thread and lets the picture go. The window procedure paints the picture
 * on WM_PAINT.
 */
#include "SplashScreen.h"

#include <process.h>

#include "Seams.h"

namespace {
const wchar_t kClassName[] = L"SplashWnd";
}

SplashScreen::SplashScreen(std::unique_ptr<Gdiplus::Image> picture, std::wstring title, HWND parent)
    : m_picture(std::move(picture)), m_title(std::move(title)), m_parent(parent) {}

SplashScreen::~SplashScreen() { Stop(); }

void SplashScreen::Start() {
    if (m_thread) {
        // A running thread is not started again; it only gets a message posted to its queue.
        PostThreadMessageW(m_threadId, WM_ACTIVATE, 2, 0);
        return;
    }
    m_ready.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    // Without the event no thread starts, and Start returns without a trace.
    if (!m_ready) return;
    m_thread.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, SplashThread, this, 0, &m_threadId)));
    if (!m_thread) {
        seams::WriteDebugOutput(L"Error starting SplashThread\n");
        return;
    }
    // A thread that ends without a window ends the wait as well: there is
    // nothing left to wait for.
    const HANDLE waits[] = {m_ready.Get(), m_thread.Get()};
    // A timeout is only traced: Start still returns, and the thread may show its window later.
    if (WaitForMultipleObjects(2, waits, FALSE, 5000) == WAIT_TIMEOUT)
        seams::WriteDebugOutput(L"Error starting SplashThread\n");
}

void SplashScreen::Stop() {
    if (m_thread) {
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        // The thread gets up to 9 s to leave its loop and destroy its window; after that it is
        // forced to end.
        if (WaitForSingleObject(m_thread.Get(), 9000) == WAIT_TIMEOUT) TerminateThread(m_thread.Get(), 2222);
        m_thread.Reset();
        m_ready.Reset();
        m_threadId = 0;
    }
    // The picture is released even when no thread ran, so a second Stop has nothing left to do.
    m_picture.reset();
}

unsigned __stdcall SplashScreen::SplashThread(void* holder) {
    static_cast<SplashScreen*>(holder)->RunThread();
    return 0;
}

POINT SplashScreen::CenteredPosition(int width, int height) const {
    POINT cursor{};
    GetCursorPos(&cursor);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // For example, a monitor spanning 0..1920 by 0..1080 and a 400×300 picture give (760, 390).
    if (GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& area = monitor.rcMonitor;
        return POINT{(area.left + area.right - width) / 2, (area.top + area.bottom - height) / 2};
    }
    // Used only when the monitor's information cannot be read.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return POINT{static_cast<LONG>(static_cast<unsigned>(work.left + work.right - width) / 2),
                 static_cast<LONG>(static_cast<unsigned>(work.top + work.bottom - height) / 2)};
}

void SplashScreen::RunThread() {
    // With no picture the thread ends at once, and that ends Start's wait as well.
    if (!m_picture) return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = SplashWndProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_APPSTARTING);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    // A class left registered by an earlier Start counts as success.
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        seams::WriteDebugOutput(L"Unable to register class SplashWnd\n");
        return;
    }

    const int width = static_cast<int>(m_picture->GetWidth());
    const int height = static_cast<int>(m_picture->GetHeight());
    const POINT position = CenteredPosition(width, height);
    // An empty title gives a tool window, which the taskbar does not show.
    m_window = CreateWindowExW(m_title.empty() ? WS_EX_TOOLWINDOW : 0, kClassName, m_title.c_str(),
                               WS_POPUP | WS_CLIPCHILDREN, position.x, position.y, width, height, m_parent,
                               nullptr, instance, nullptr);
    if (!m_window) {
        seams::WriteDebugOutput(L"Unable to create SplashWnd\n");
        return;
    }
    // Stored before the window shows, so the first WM_PAINT already finds the holder; earlier
    // messages go to DefWindowProcW.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
    MSG message;
    // Makes the thread's message queue exist before ready is signalled, so the WM_QUIT that Stop
    // posts cannot be lost.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(m_ready.Get());

    // The loop ends on WM_QUIT (0) and also on an error (-1).
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Destroyed here because a window can only be destroyed by the thread that created it.
    DestroyWindow(m_window);
    m_window = nullptr;
}

LRESULT CALLBACK SplashScreen::SplashWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* holder = reinterpret_cast<SplashScreen*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Only WM_PAINT is handled here, and only once the holder is stored.
    if (!holder || message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    if (holder->m_picture) {
        Gdiplus::Graphics graphics(window);
        graphics.DrawImage(holder->m_picture.get(), 0, 0, static_cast<INT>(holder->m_picture->GetWidth()),
                           static_cast<INT>(holder->m_picture->GetHeight()));
    }
    // Marks the whole window as painted; without this, WM_PAINT would keep coming.
    ValidateRect(window, nullptr);
    return 0;
}

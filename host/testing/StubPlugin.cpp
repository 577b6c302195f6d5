// A stand-in for the plug-in library in the host's tests. What StartPlugin
// does is chosen by KELVARIN_STUB_MODE; it reports to the file named by
// KELVARIN_STUB_LOG:
//   marker  writes "started" and returns;
//   crash   writes "started" and crashes;
//   tray    makes the tray window, writes "started", writes "open" for each
//           open-window request, and returns when the window is closed;
//   late-tray  writes "loading", waits (up to a minute) for the event named
//           by KELVARIN_STUB_GATE, then goes on as tray: a plug-in slow to
//           make its tray window.
#include <windows.h>

#include <string>

#include "UniqueHandle.h"
#include "WindowMessages.h"

namespace {

std::wstring Variable(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

void Report(const char* line) {
    const std::wstring path = Variable(L"KELVARIN_STUB_LOG");
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(lstrlenA(line)), &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    CloseHandle(file);
}

UINT g_openWindow = 0;

LRESULT CALLBACK TrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == g_openWindow && g_openWindow != 0) {
        Report("open");
        return 0;
    }
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RunTray() {
    g_openWindow = RegisterWindowMessageW(wm::OPEN_WINDOW_MESSAGE);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = TrayProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = wm::TRAY_WINDOW_CLASS;
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, wm::TRAY_WINDOW_CLASS, wm::TRAY_WINDOW_TITLE, WS_OVERLAPPED, 0, 0,
                                  0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) {
        Report("no window");
        return;
    }
    Report("started");
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DestroyWindow(window);
}

}  // namespace

extern "C" __declspec(dllexport) void StartPlugin() {
    const std::wstring mode = Variable(L"KELVARIN_STUB_MODE");
    if (mode == L"late-tray") {
        Report("loading");
        const UniqueHandle gate(OpenEventW(SYNCHRONIZE, FALSE, Variable(L"KELVARIN_STUB_GATE").c_str()));
        if (gate) WaitForSingleObject(gate.Get(), 60000);
        RunTray();
        return;
    }
    if (mode == L"tray") {
        RunTray();
        return;
    }
    Report("started");
    if (mode == L"crash") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
}

/*
 * MapWindow sends every message through its public map and counts final messages, calling onFinal
 * each time. It can create a message-only window with no style, or a top-level window 400 by 300
 * at (100, 100).
 */
#pragma once
#include <windows.h>

#include <functional>

#include "Window.h"

// A window whose message map the test fills, on a message-only or a plain
// top-level window.
namespace winui::testing {

class MapWindow : public Window {
public:
    MessageMap map;
    int finalMessages = 0;
    std::function<void()> onFinal;

    HWND CreateMessageOnly(const wchar_t* className = L"WinuiTestMapWindow") {
        WindowClassTraits traits;
        traits.name = className;
        return Create(traits, HWND_MESSAGE, L"", 0);
    }
    HWND CreateTopLevel(const wchar_t* title = L"winui test", const wchar_t* className = L"WinuiTestTopWindow") {
        WindowClassTraits traits;
        traits.name = className;
        RECT rect{100, 100, 500, 400};
        return Create(traits, nullptr, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, &rect);
    }

protected:
    bool ProcessMessage(Message& message) override { return map.Dispatch(message); }
    void OnFinalMessage(HWND) override {
        ++finalMessages;
        if (onFinal) onFinal();
    }
};

}  // namespace winui::testing

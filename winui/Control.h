#pragma once
#include <windows.h>

#include <string>

// The common part of the thin control wrappers: a window handle (not owned:
// the parent destroys its controls) and the calls every control answers.
namespace winui {

class Control {
public:
    Control() = default;
    explicit Control(HWND window) : m_window(window) {}

    HWND Handle() const { return m_window; }
    explicit operator bool() const { return m_window != nullptr; }
    void Attach(HWND window) { m_window = window; }

    // Creates a control of a system class as a child with an id.
    HWND Create(const wchar_t* className, HWND parent, DWORD style, DWORD exStyle = 0, const RECT* rect = nullptr,
                UINT id = 0, const wchar_t* text = L"");

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return SendMessageW(m_window, message, wParam, lParam);
    }
    std::wstring Text() const;
    void SetText(const std::wstring& text) const { SetWindowTextW(m_window, text.c_str()); }
    void SetFont(HFONT font, bool redraw = true) const {
        Send(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    }
    bool IsVisible() const { return IsWindowVisible(m_window) != FALSE; }
    void Show(int command) const { ShowWindow(m_window, command); }
    void Enable(bool enabled) const { EnableWindow(m_window, enabled); }
    void Move(const RECT& rect, bool repaint = true) const {
        MoveWindow(m_window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
    }

protected:
    HWND m_window = nullptr;
};

// The text of any window.
std::wstring WindowText(HWND window);

}  // namespace winui

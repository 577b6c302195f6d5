#pragma once
#include <windows.h>

#include "Message.h"
#include "MessageMap.h"
#include "WindowClass.h"

// The base of our windows: one object per window, linked to it through
// GWLP_USERDATA, with a window procedure that hands every message to the
// object's message handling and the rest to the default procedure (the
// class's, the superclassed class's, or the one replaced by subclassing).
// A handler's exception never leaves the window procedure: it is traced and
// the message is answered by the default procedure.
namespace winui {

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const { return m_window; }
    explicit operator bool() const { return m_window != nullptr; }

    // Creates a window of the class (registered on first use in `module`).
    // `rect` null: CW_USEDEFAULT for a top-level window, empty for a child.
    HWND Create(const WindowClassTraits& windowClass, HWND parent, const wchar_t* title, DWORD style,
                DWORD exStyle = 0, const RECT* rect = nullptr, UINT_PTR idOrMenu = 0, HINSTANCE module = nullptr);
    // Takes over an existing window (a control of a dialog, say); its old
    // procedure becomes the default. Fails when the window is already ours.
    bool Subclass(HWND window);
    // Gives a subclassed window its old procedure back.
    HWND Unsubclass();
    void Destroy();

    // The answer of the default procedure.
    LRESULT CallDefault(UINT message, WPARAM wParam, LPARAM lParam);

    // The object of one of our windows, or null.
    static Window* FromHandle(HWND window);

protected:
    // Handles one message; answers whether it did. The base handles nothing.
    virtual bool ProcessMessage(Message& message);
    // After the last message (WM_NCDESTROY) has been handled; the object may
    // delete itself here.
    virtual void OnFinalMessage(HWND window);

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Runs the message through ProcessMessage and, unhandled, the default.
    LRESULT Route(UINT message, WPARAM wParam, LPARAM lParam, bool* handled = nullptr);
    void Link(HWND window);
    void Unlink();
    // Called by WindowProc when the last message of a window has been seen.
    void Finish(HWND window);

    HWND m_window = nullptr;
    WNDPROC m_defaultProc = DefWindowProcW;
    bool m_subclassed = false;
    int m_depth = 0;               // messages of this object being handled (nested sends)
    bool m_finalPending = false;   // WM_NCDESTROY seen inside a nested message

    friend class Dialog;
};

}  // namespace winui

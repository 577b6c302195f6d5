#pragma once
#include "Window.h"

// A child window with a title bar and a close button above an optional
// client window. The close button tells the parent with WM_COMMAND, id
// PANE_CLOSE and lParam the container, so the parent decides what closing
// means (usually hiding the container).
namespace winui {

class PaneContainer : public Window {
public:
    static constexpr UINT PANE_CLOSE = 0xE152;

    HWND Create(HWND parent, const wchar_t* title, DWORD style, const RECT* rect = nullptr);
    void SetClient(HWND client);
    HWND Client() const { return m_client; }
    HWND CloseButton() const { return m_close; }
    int TitleHeight() const { return m_titleHeight; }

protected:
    bool ProcessMessage(Message& message) override;

private:
    void LayOut();
    void PaintTitle();

    HWND m_client = nullptr;
    HWND m_close = nullptr;
    int m_titleHeight = 0;
};

}  // namespace winui

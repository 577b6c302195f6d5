#pragma once
#include "Window.h"

// A top-level frame: titled by a string resource of its module, with bars
// along the top (a rebar or a tool bar), a status bar along the bottom and a
// client window filling the rest. UpdateLayout places them; the frame does
// so itself on every size change except minimising and when the rebar
// changes its height. System setting and colour changes are passed on to
// every window below it. A derived frame chains to ProcessMessage last.
namespace winui {

class FrameWindow : public Window {
public:
    static constexpr UINT DEFAULT_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    static constexpr UINT DEFAULT_EX_STYLE = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;

    // No parent; `rect` null: the system's default position and size.
    HWND CreateFrame(const WindowClassTraits& windowClass, UINT titleId, HINSTANCE module = nullptr,
                     const RECT* rect = nullptr, DWORD style = DEFAULT_STYLE, DWORD exStyle = DEFAULT_EX_STYLE);

    void SetTopBars(HWND bars) { m_topBars = bars; }
    void SetStatusBar(HWND bar) { m_statusBar = bar; }
    void SetClient(HWND client) { m_client = client; }
    HWND TopBars() const { return m_topBars; }
    HWND StatusBar() const { return m_statusBar; }
    HWND Client() const { return m_client; }

    void UpdateLayout();

protected:
    bool ProcessMessage(Message& message) override;

private:
    HWND m_topBars = nullptr;
    HWND m_statusBar = nullptr;
    HWND m_client = nullptr;
    bool m_layingOut = false;
};

}  // namespace winui

#pragma once
#include <windows.h>

#include "SplitterWindow.h"

// A lying splitter of the left pane whose bar is fixed (no bar, no sizing
// cursor, no drag) while a neighbouring panel is collapsed. When its own
// rectangle changes it tells the left pane, which reapplies the collapsed
// layout.
class CNonResizableSplitter : public winui::SplitterWindow {
public:
    static constexpr int kBarWidth = 4;
    static constexpr int kMinimumPane = 21;

    CNonResizableSplitter();
    ~CNonResizableSplitter() override;

    HWND Create(HWND parent, const RECT& rect);
    void SetResizable(bool resizable);
    bool Resizable() const { return m_resizable; }
    void SetNotifyWindow(HWND window) { m_notify = window; }

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    bool m_resizable = true;
    HWND m_notify = nullptr;
    HPEN m_pen = nullptr;
    HBRUSH m_brush = nullptr;
    RECT m_lastRect{};
};

#pragma once
#include <windows.h>

#include <string>

#include "Window.h"

// The painted title bar of a collapsible panel: a button taken over by
// subclassing, grey, with the caption on the left and an open or collapsed
// mark on the right that lights up under the mouse. Its clicks reach the
// panel as the button's BN_CLICKED.
class CPaneTitle : public winui::Window {
public:
    static constexpr int kHeight = 21;

    CPaneTitle();
    ~CPaneTitle() override;

    // Creates the button as a child of `panel` and takes it over.
    bool Create(HWND panel);
    void SetCaption(const std::wstring& caption);
    const std::wstring& Caption() const { return m_caption; }
    // Which mark to draw: the panel's state, not a guess from clicks.
    void ShowCollapsed(bool collapsed);
    bool ShownCollapsed() const { return m_collapsed; }
    bool Hovered() const { return m_hover; }
    // The icon the title shows now.
    UINT MarkIcon() const;

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void Paint();

    std::wstring m_caption;
    bool m_hover = false;
    bool m_collapsed = false;
    HFONT m_font = nullptr;
};

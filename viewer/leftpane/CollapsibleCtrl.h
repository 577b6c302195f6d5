#pragma once
#include <windows.h>

#include <string>

#include "CPaneTitle.h"
#include "MessageMap.h"
#include "Window.h"

// One panel of the left pane: a title over a content window (a tree). A
// click on the title collapses the panel to its title or opens it again,
// and the notify window (the left pane) hears of it (WM_PANEL_TOGGLED).
// The tree's notifications are sent back to the tree itself.
class CollapsibleCtrl : public winui::Window {
public:
    CollapsibleCtrl();

    HWND Create(HWND parent, const RECT& rect);
    void SetCaption(const std::wstring& caption) { m_title.SetCaption(caption); }
    // The content is made a child of the panel.
    void SetContent(HWND content);
    HWND Content() const { return m_content; }
    void SetNotifyWindow(HWND window) { m_notify = window; }

    bool Collapsed() const { return m_collapsed; }
    void Toggle();
    void Collapse();
    // Collapses when `state` has `bit`, else opens; only with a content.
    void ApplyState(int state, int bit);

    double Share() const { return m_share; }
    void SetShare(double share) { m_share = share; }
    // Measures the share while the panel is open (see UpdateFraction).
    void UpdateFraction();

    int TitleHeight() const { return CPaneTitle::kHeight; }
    CPaneTitle& Title() { return m_title; }

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void Layout();
    void Open();
    void Notify();

    winui::MessageMap m_map;
    CPaneTitle m_title;
    HWND m_content = nullptr;
    HWND m_notify = nullptr;
    bool m_collapsed = false;
    double m_share = 0;
};

#pragma once
#include <windows.h>

#include "CNonResizableSplitter.h"
#include "CollapsibleCtrl.h"
#include "PanelLayout.h"
#include "Window.h"

// The left pane's frame: "Users" above "Calendar" in the inner splitter,
// that splitter above "Bookmarks" in the outer one. It keeps the collapsed
// mask and moves the bars when a panel is collapsed or opened.
class CollapsiblePanel : public winui::Window {
public:
    CollapsiblePanel() = default;

    int CollapsedMask() const { return m_mask; }
    CollapsibleCtrl& Users() { return m_users; }
    CollapsibleCtrl& Calendar() { return m_calendar; }
    CollapsibleCtrl& Bookmarks() { return m_bookmarks; }
    CNonResizableSplitter& Outer() { return m_outer; }
    CNonResizableSplitter& Inner() { return m_inner; }

    // Bars from the shares, every panel open. A pane without a height yet
    // (the window lays it out later) keeps the shares and lays itself out at
    // the first size that has room for the panels.
    void InitLayout();
    // After a panel was collapsed or opened.
    void Relayout();
    // The collapsed layout again, after a size change: the outer splitter
    // fills the pane, the bars of collapsed panels go back in place.
    void OnPaneSize();
    int CurrentMask() const;

protected:
    // WM_PANEL_TOGGLED and WM_SIZE.
    bool ProcessMessage(winui::Message& message) override;
    // Makes the splitters and panels (no content yet).
    void CreatePanels();
    panel_layout::Shares CurrentShares() const;

    CNonResizableSplitter m_outer;
    CNonResizableSplitter m_inner;
    CollapsibleCtrl m_bookmarks;
    CollapsibleCtrl m_calendar;
    CollapsibleCtrl m_users;
    int m_mask = 0;
    bool m_layoutPending = false;
};

/*
 * Arranges three collapsible panels in the left pane with two nested splitters. The outer splitter
 * divides the inner splitter from the bookmarks panel, and the inner one divides users from
 * calendar. CreatePanels must run first. Layout waits (m_layoutPending) until the pane is tall
 * enough for three titles and two bars, and then InitLayout places the bars from the stored
 * shares. A panel toggle arrives as WM_PANEL_TOGGLED and runs Relayout, which turns the collapsed
 * flags into a mask and asks panel_layout where the bars go and which splitters may be dragged. A
 * pane resize keeps the outer splitter filling the pane and re-places bars for the current mask.
 */
#include "CollapsiblePanel.h"

#include "WindowMessages.h"

namespace {

int ClientHeight(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r.bottom - r.top;
}

// Room for the three titles and both bars: less gives no shares to keep.
bool HasRoom(int height) { return height >= 3 * CPaneTitle::kHeight + 2 * CNonResizableSplitter::kBarWidth; }

int WindowHeight(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r.bottom - r.top;
}

}  // namespace

void CollapsiblePanel::CreatePanels() {
    RECT client{};
    GetClientRect(m_window, &client);
    m_outer.Create(m_window, client);
    m_inner.Create(m_outer.Handle(), client);
    m_bookmarks.Create(m_outer.Handle(), client);
    m_calendar.Create(m_inner.Handle(), client);
    m_users.Create(m_inner.Handle(), client);
    // Every panel reports its toggles to this pane, which answers with Relayout.
    for (CollapsibleCtrl* panel : {&m_bookmarks, &m_calendar, &m_users}) panel->SetNotifyWindow(m_window);
    m_inner.SetPanes(m_users.Handle(), m_calendar.Handle());
    m_outer.SetPanes(m_inner.Handle(), m_bookmarks.Handle());
    m_bookmarks.SetShare(0.2);
    m_calendar.SetShare(0.5);
    m_users.SetShare(0.5);
}

panel_layout::Shares CollapsiblePanel::CurrentShares() const {
    return panel_layout::Shares{m_users.Share(), m_calendar.Share(), m_bookmarks.Share()};
}

void CollapsiblePanel::InitLayout() {
    const int height = ClientHeight(m_window);
    m_outer.SetNotifyWindow(m_window);
    m_inner.SetNotifyWindow(m_window);
    // HasRoom needs 3 × 21 + 2 × 4 = 71 pixels; a 60-pixel pane stays pending, and OnPaneSize
    // checks again on each later size.
    m_layoutPending = !HasRoom(height);
    if (m_layoutPending) return;
    // Both splitters are given the pane's height before their bars are placed.
    SetWindowPos(m_outer.Handle(), nullptr, 0, 0, height, height, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(m_inner.Handle(), nullptr, 0, 0, height, height, SWP_NOZORDER | SWP_NOACTIVATE);
    const panel_layout::InitialBars bars = panel_layout::InitLayout(height, CurrentShares());
    m_outer.SetResizable(true);
    m_inner.SetResizable(true);
    m_outer.SetPosition(bars.outerBar);
    m_inner.SetPosition(bars.innerBar);
    // Mask 0 marks every panel as open, so Relayout's next comparison sees each collapsed panel as
    // newly collapsed.
    m_mask = 0;
}

int CollapsiblePanel::CurrentMask() const {
    return (m_users.Collapsed() ? panel_layout::kUsers : 0) | (m_calendar.Collapsed() ? panel_layout::kCalendar : 0) |
           (m_bookmarks.Collapsed() ? panel_layout::kBookmarks : 0);
}

void CollapsiblePanel::Relayout() {
    using namespace panel_layout;
    // Without a height the panels' sizes say nothing; the first real size
    // lays everything out.
    if (m_layoutPending) return;
    const int old = m_mask;
    m_mask = CurrentMask();
    // Both splitters get back their full bars before the heights and position below are read.
    m_outer.SetResizable(true);
    m_inner.SetResizable(true);
    if (m_mask != 7) {
        // These are the bits set now but not before; if old was 0 and only users is collapsed,
        // only the users share is measured again. Measuring happens before any bar moves, while a
        // just-collapsed panel still has its open height.
        const int newlyCollapsed = m_mask & ~old;
        if (newlyCollapsed & kUsers) m_users.UpdateFraction();
        if (newlyCollapsed & kCalendar) m_calendar.UpdateFraction();
        if (newlyCollapsed & kBookmarks) m_bookmarks.UpdateFraction();
    }
    Heights heights;
    heights.pane = ClientHeight(m_window);
    heights.title = m_bookmarks.TitleHeight();
    heights.outer = WindowHeight(m_outer.Handle());
    heights.inner = WindowHeight(m_inner.Handle());
    heights.outerBar = m_outer.Position();
    const Placement place = panel_layout::Relayout(m_mask, old, CurrentShares(), heights);
    // Thickness is set from the placement before the positions, as the comment below requires.
    m_outer.SetResizable(place.outerResizable);
    m_inner.SetResizable(place.innerResizable);
    // Bars are placed after the splitters know their thickness.
    if (place.outerBar > 0) m_outer.SetPosition(place.outerBar);
    if (place.innerBar > 0) m_inner.SetPosition(place.innerBar);
}

void CollapsiblePanel::OnPaneSize() {
    // Before CreatePanels there is no splitter to size.
    if (!m_outer.Handle()) return;
    if (m_layoutPending) {
        if (!HasRoom(ClientHeight(m_window))) return;
        RECT client{};
        GetClientRect(m_window, &client);
        // The outer splitter is stretched over the pane first, so InitLayout and Relayout read
        // heights from a filled pane.
        SetWindowPos(m_outer.Handle(), nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        InitLayout();
        // Panels collapsed meanwhile (a stored state) take their places now.
        if (CurrentMask() != 0) Relayout();
        return;
    }
    RECT client{};
    GetClientRect(m_window, &client);
    RECT now{};
    GetWindowRect(m_outer.Handle(), &now);
    // The splitter's screen rectangle is mapped into this pane's client space so it can be
    // compared with the client rectangle.
    MapWindowPoints(HWND_DESKTOP, m_window, reinterpret_cast<POINT*>(&now), 2);
    // Only a real change moves it: the splitter answers a move with WM_SIZE.
    if (!EqualRect(&now, &client))
        SetWindowPos(m_outer.Handle(), nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    const panel_layout::SizeRule rule =
        panel_layout::CollapsedBarsOnSize(m_mask, ClientHeight(m_window), m_outer.Position());
    // A negative value from the rule leaves that bar where it is, and a bar already in place is
    // not set again.
    if (rule.innerBar >= 0 && rule.innerBar != m_inner.Position()) m_inner.SetPosition(rule.innerBar);
    if (rule.outerBar >= 0 && rule.outerBar != m_outer.Position()) m_outer.SetPosition(rule.outerBar);
}

bool CollapsiblePanel::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case wm::WM_PANEL_TOGGLED:
        Relayout();
        return true;
    case WM_SIZE:
        OnPaneSize();
        message.result = 1;
        return true;
    default:
        return false;
    }
}

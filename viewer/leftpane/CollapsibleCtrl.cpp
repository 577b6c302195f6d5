/*
 * Hosts one collapsible panel: a title strip 21 pixels high across the top and a content window
 * filling the rest. A message map built in the constructor routes messages: WM_CREATE makes the
 * title, WM_SIZE lays out, and BN_CLICKED from the title toggles the panel. Collapsing hides the
 * content, and opening shows it and lays it out again. Each toggle or applied state sends
 * WM_PANEL_TOGGLED to the notify window. The share is a fraction kept for the left pane's layout
 * and is refreshed by UpdateFraction.
 */
#include "CollapsibleCtrl.h"

#include "PanelLayout.h"
#include "WindowMessages.h"

namespace {

winui::WindowClassTraits PanelClass() {
    winui::WindowClassTraits traits;
    traits.name = L"KelvarinCollapsiblePanel";
    return traits;
}

// Moves the window only when its rectangle changes, so sizes bounced
// between the pane and its splitters settle.
void MoveIfChanged(HWND window, int x, int y, int width, int height) {
    RECT now{};
    GetWindowRect(window, &now);
    // GetWindowRect gives screen coordinates; mapping both corners into the parent's client space
    // makes them comparable with x and y.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&now), 2);
    if (now.left == x && now.top == y && now.right - now.left == width && now.bottom - now.top == height) return;
    SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CollapsibleCtrl::CollapsibleCtrl() {
    m_map.On(WM_CREATE, [this](winui::Message& m) {
             m_title.Create(m.window);
             // The message is marked unhandled so it still gets its default processing after the
             // title is made.
             m.handled = false;
             return 0;
         })
        .On(WM_SIZE, [this](winui::Message&) {
            Layout();
            return 0;
        })
        .On(WM_COMMAND, [this](winui::Message& m) {
            // Only a click from this panel's own title toggles it, and other commands are left
            // unhandled; a panel without content swallows the click but does nothing.
            if (m.CommandControl() == m_title.Handle() && m.CommandCode() == BN_CLICKED) {
                if (m_content) Toggle();
                return 0;
            }
            m.handled = false;
            return 0;
        })
        .ReflectNotifications();
}

HWND CollapsibleCtrl::Create(HWND parent, const RECT& rect) {
    return winui::Window::Create(PanelClass(), parent, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                 0, &rect);
}

void CollapsibleCtrl::SetContent(HWND content) {
    m_content = content;
    // The content must be a child of the panel, because Layout places it in the panel's client
    // coordinates.
    if (content && GetParent(content) != m_window) SetParent(content, m_window);
    Layout();
}

void CollapsibleCtrl::Layout() {
    if (!m_window) return;
    RECT client{};
    GetClientRect(m_window, &client);
    const int width = client.right;
    if (m_title.Handle()) MoveIfChanged(m_title.Handle(), 0, 0, width, CPaneTitle::kHeight);
    // A collapsed panel's content is left at the zero size and hidden state that Collapse gave it.
    if (m_content && !m_collapsed) {
        const int height = client.bottom - CPaneTitle::kHeight;
        // The height is clamped: a 15-pixel panel gives 15 - 21 = -6, so the content gets 0.
        MoveIfChanged(m_content, 0, CPaneTitle::kHeight, width, height > 0 ? height : 0);
    }
}

void CollapsibleCtrl::Open() {
    m_collapsed = false;
    m_title.ShowCollapsed(false);
    ShowWindow(m_content, SW_SHOWNA);
    Layout();
}

void CollapsibleCtrl::Collapse() {
    m_collapsed = true;
    m_title.ShowCollapsed(true);
    if (!m_content) return;
    // The content is shrunk to nothing before it is hidden; Open's Layout gives it its size back.
    SetWindowPos(m_content, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(m_content, SW_HIDE);
}

void CollapsibleCtrl::Notify() {
    if (m_notify) SendMessageW(m_notify, wm::WM_PANEL_TOGGLED, 0, 0);
}

void CollapsibleCtrl::Toggle() {
    if (m_collapsed)
        Open();
    else
        Collapse();
    // The notice goes out after the state changes, so the pane relays out with the new collapsed
    // flags.
    Notify();
}

void CollapsibleCtrl::ApplyState(int state, int bit) {
    // Without content nothing changes and no notice is sent.
    if (!m_content) return;
    if (state & bit)
        Collapse();
    else
        Open();
    Notify();
}

void CollapsibleCtrl::UpdateFraction() {
    if (!m_window) return;
    RECT panel{}, parent{};
    GetWindowRect(m_window, &panel);
    GetClientRect(GetParent(m_window), &parent);
    // The parent's client bottom serves as its height, since a client rectangle starts at 0.
    m_share = panel_layout::UpdateFraction(m_share, panel.bottom - panel.top, parent.bottom, CPaneTitle::kHeight);
}

bool CollapsibleCtrl::ProcessMessage(winui::Message& message) { return m_map.Dispatch(message); }

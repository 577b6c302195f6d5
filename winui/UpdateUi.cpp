/*
 * Keeps a checked flag and an enabled flag per command id, with kind bits saying whether the id
 * appears on tool bars, popup menus or both. Setters only record changes and mark them dirty.
 * UpdateToolBars pushes the flags to the registered tool bars, and a WM_INITMENUPOPUP handler in
 * m_map applies them to each popup just before it opens.
 */
#include "UpdateUi.h"

#include <commctrl.h>

namespace winui {

UpdateUi::UpdateUi() {
    // Marks the message unhandled, so other handlers and default processing still see it.
    m_map.On(WM_INITMENUPOPUP, [this](Message& m) -> LRESULT {
        if (!HIWORD(m.lParam)) UpdateMenu(reinterpret_cast<HMENU>(m.wParam));  // not the system menu
        m.handled = false;
        return 0;
    });
}

// Replaces any earlier entry for the id with a fresh State.
void UpdateUi::Add(UINT id, unsigned kinds) { m_states[id] = State{kinds}; }

void UpdateUi::AddToolBar(HWND toolBar) { m_toolBars.push_back(toolBar); }

void UpdateUi::SetCheck(UINT id, bool checked) {
    auto found = m_states.find(id);
    // Unknown ids and unchanged values are ignored, so dirty marks only real changes.
    if (found == m_states.end() || found->second.checked == checked) return;
    found->second.checked = checked;
    found->second.dirty = true;
}

void UpdateUi::Enable(UINT id, bool enabled) {
    auto found = m_states.find(id);
    if (found == m_states.end() || found->second.enabled == enabled) return;
    found->second.enabled = enabled;
    found->second.dirty = true;
}

bool UpdateUi::IsChecked(UINT id) const {
    auto found = m_states.find(id);
    return found != m_states.end() && found->second.checked;
}

bool UpdateUi::IsEnabled(UINT id) const {
    auto found = m_states.find(id);
    // An id never added reads as enabled but not checked.
    return found == m_states.end() || found->second.enabled;
}

void UpdateUi::UpdateToolBars(bool all) {
    for (auto& [id, state] : m_states) {
        // With all set, every tool-bar entry is pushed; otherwise only the dirty ones. dirty is
        // cleared even when no bar holds the id.
        if (!(state.kinds & TOOL_BAR) || !(state.dirty || all)) continue;
        for (HWND bar : m_toolBars) {
            if (!IsWindow(bar)) continue;
            if (SendMessageW(bar, TB_COMMANDTOINDEX, id, 0) < 0) continue;  // not on this bar
            SendMessageW(bar, TB_CHECKBUTTON, id, MAKELPARAM(state.checked, 0));
            SendMessageW(bar, TB_ENABLEBUTTON, id, MAKELPARAM(state.enabled, 0));
        }
        state.dirty = false;
    }
}

void UpdateUi::UpdateMenu(HMENU menu) const {
    // Runs every time the popup opens and ignores dirty, so the menu always shows the current
    // flags.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const UINT id = GetMenuItemID(menu, i);
        auto found = m_states.find(id);
        if (found == m_states.end() || !(found->second.kinds & MENU_POPUP)) continue;
        // Addresses the item by position, since the loop walks positions.
        CheckMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | (found->second.checked ? MF_CHECKED : MF_UNCHECKED));
        EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | (found->second.enabled ? MF_ENABLED : MF_GRAYED));
    }
}

}  // namespace winui

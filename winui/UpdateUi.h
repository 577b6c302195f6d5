#pragma once
#include <windows.h>

#include <map>
#include <vector>

#include "MessageMap.h"

// The enabled and checked state of commands, kept apart from the controls
// that show it: tool-bar buttons get it when the thread is idle
// (UpdateToolBars), popup-menu items when their menu opens (the map's
// WM_INITMENUPOPUP entry, which lets the message go on).
namespace winui {

class UpdateUi {
public:
    enum Kind : unsigned { TOOL_BAR = 1, MENU_POPUP = 2 };

    UpdateUi();
    UpdateUi(const UpdateUi&) = delete;
    UpdateUi& operator=(const UpdateUi&) = delete;

    // Enabled and unchecked at first.
    void Add(UINT id, unsigned kinds);
    void AddToolBar(HWND toolBar);

    void SetCheck(UINT id, bool checked);
    void Enable(UINT id, bool enabled);
    bool IsChecked(UINT id) const;
    bool IsEnabled(UINT id) const;

    // Pushes changed states (all with `all`) to the tool bars.
    void UpdateToolBars(bool all = false);
    // Sets the check and enabled state of the menu's items that are ours.
    void UpdateMenu(HMENU menu) const;

    const MessageMap& Map() const { return m_map; }

private:
    struct State {
        unsigned kinds;
        bool enabled = true;
        bool checked = false;
        bool dirty = true;
    };
    std::map<UINT, State> m_states;
    std::vector<HWND> m_toolBars;
    MessageMap m_map;
};

}  // namespace winui

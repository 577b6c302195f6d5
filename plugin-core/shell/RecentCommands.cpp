/*
 * Hands out menu command ids for recent conversations and builds the tray popup's "Recent" submenu
 * from grouped records. Add numbers ids in sequence from kFirstId by the table's current size, so
 * each id stays unique until Clear empties the table. BuildRecentMenus places the Recent popup
 * after Open and adds one submenu per period that has a group. It calls Add once for each listed
 * conversation, so the id of a later menu command can be turned back into an identity through
 * Find.
 */
#include "RecentCommands.h"

UINT RecentCommands::Add(const std::wstring& identity) {
    // The id is kFirstId plus the count already given out: after 3 Adds the next id is 33003, and
    // after Clear numbering starts again at 33000. Adding the same identity twice gives it two
    // ids.
    const UINT id = kFirstId + static_cast<UINT>(m_identities.size());
    // Once 24000 ids (33000 to 56999) are in use, the table is left as it is and 0 is returned.
    if (id > kLastId) return 0;
    m_identities.emplace(id, identity);
    return id;
}

const std::wstring* RecentCommands::Find(UINT id) const {
    auto found = m_identities.find(id);
    // The pointer leads into the map's node, which later Adds do not move; Clear ends its life.
    return found == m_identities.end() ? nullptr : &found->second;
}

void RecentCommands::Clear() { m_identities.clear(); }

namespace {

// Position of the item with the command id, -1 when missing.
int PositionOf(HMENU menu, UINT id) {
    // GetMenuItemCount gives -1 on failure, so the loop does not run and -1 comes back.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (GetMenuItemID(menu, i) == id) return i;
    return -1;
}

}  // namespace

void BuildRecentMenus(HMENU popup, const std::wstring& accountHandle, const RecentGroups& groups,
                      RecentCommands& commands) {
    if (groups.empty()) return;
    HMENU recent = CreatePopupMenu();
    if (!recent) return;
    // When Open is missing, open is -1, so open + 1 is 0 and Recent goes to the top.
    const int open = PositionOf(popup, tray_menu::kOpen);
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
    item.wID = tray_menu::kRecentMenu;
    item.hSubMenu = recent;
    item.dwTypeData = const_cast<wchar_t*>(L"Recent");
    // On failure the new popup has no owner yet, so it is destroyed here.
    if (!InsertMenuItemW(popup, static_cast<UINT>(open + 1), TRUE, &item)) {
        DestroyMenu(recent);
        return;
    }
    // From here on the submenus belong to the popup and go with it.
    for (const RecentPeriod& period : RecentPeriods()) {
        // Periods are walked in the order of RecentPeriods, not the map's, and a period with no
        // group gets no submenu.
        auto found = groups.find(period.number);
        if (found == groups.end()) continue;
        HMENU periodMenu = CreatePopupMenu();
        // Returning here keeps the period submenus already added.
        if (!periodMenu) return;
        MENUITEMINFOW sub{};
        sub.cbSize = sizeof sub;
        sub.fMask = MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        sub.wID = period.menuId;
        sub.hSubMenu = periodMenu;
        sub.dwTypeData = const_cast<wchar_t*>(period.text);
        // Inserting at the current count appends, which keeps the period submenus in period order.
        if (!InsertMenuItemW(recent, static_cast<UINT>(GetMenuItemCount(recent)), TRUE, &sub)) {
            DestroyMenu(periodMenu);
            continue;
        }
        for (const NameRecord& record : found->second) {
            // If every record of a period is the account's own, that period's submenu stays empty.
            if (record.name == accountHandle) continue;
            const UINT id = commands.Add(record.name);
            // Once the id range is used up, no further item is added in this period or any later
            // one.
            if (id == 0) return;
            AppendMenuW(periodMenu, MF_STRING, id, record.displayName.c_str());
        }
    }
}

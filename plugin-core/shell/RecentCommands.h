#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "RecentPeriods.h"

// Command ids of the tray menu's recent conversations. They come from a
// private range, apart from every fixed id of the tray menu (3001 to 3007,
// 32820 to 32825) and inside the 16 bits a menu command keeps, and a table
// maps each back to its conversation; a messenger id is never used as a
// command id.
class RecentCommands {
public:
    static constexpr UINT kFirstId = 33000;
    static constexpr UINT kLastId = 56999;

    // The next free id for the conversation, 0 when the range is used up.
    UINT Add(const std::wstring& identity);
    // The conversation of an id, null when the id is none of ours.
    const std::wstring* Find(UINT id) const;
    void Clear();
    size_t Size() const { return m_identities.size(); }

private:
    std::map<UINT, std::wstring> m_identities;
};

// The ids of the tray menu.
namespace tray_menu {
constexpr UINT kMenuResource = 214;  // IDR_KELVARIN_TRAY_MENU
constexpr UINT kOpen = 32820;
constexpr UINT kExit = 32821;
constexpr UINT kSendFeedback = 32825;
constexpr UINT kAccountItem = 3001;
constexpr UINT kRecentMenu = 3002;
}  // namespace tray_menu

// Inserts the "Recent" submenu into the tray popup right after Open (at the
// top when Open is missing): one submenu per period present, in period
// order, each with its conversations newest first, leaving out the one
// whose identity is the account's own handle. Each item gets an id from
// `commands`. Nothing when there are no groups.
void BuildRecentMenus(HMENU popup, const std::wstring& accountHandle, const RecentGroups& groups,
                      RecentCommands& commands);

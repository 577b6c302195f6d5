/*
 * Checks a table name against the nine server tables by comparing contents exactly, so
 * "[main].[contacts]" is refused.
 */
#include "ServerTables.h"

#include <algorithm>
#include <array>

namespace server_tables {

bool IsServerTable(std::wstring_view name) {
    static constexpr std::array kTables = {kAccounts, kContacts,     kMessages,    kConversations, kChats,
                                           kContactGroups, kCalls, kCallMembers, kTransfers};
    return std::any_of(kTables.begin(), kTables.end(), [&](const wchar_t* table) { return name == table; });
}

}  // namespace server_tables

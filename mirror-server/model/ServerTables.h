#pragma once
#include <string_view>

// The messenger tables the server's own code points data objects at. A
// table name ends up in SQL text, so DbTable accepts nothing else.
namespace server_tables {

inline constexpr const wchar_t* kAccounts = L"[main].[Accounts]";
inline constexpr const wchar_t* kContacts = L"[main].[Contacts]";
inline constexpr const wchar_t* kMessages = L"[main].[Messages]";
inline constexpr const wchar_t* kConversations = L"[main].[Conversations]";
inline constexpr const wchar_t* kChats = L"[main].[Chats]";
inline constexpr const wchar_t* kContactGroups = L"[main].[ContactGroups]";
inline constexpr const wchar_t* kCalls = L"[main].[Calls]";
inline constexpr const wchar_t* kCallMembers = L"[main].[CallMembers]";
inline constexpr const wchar_t* kTransfers = L"[main].[Transfers]";

// Exact, case-sensitive comparison with the names above.
bool IsServerTable(std::wstring_view name);

}  // namespace server_tables

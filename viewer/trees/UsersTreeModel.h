#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ConversationStatements.h"
#include "RowCallbacks.h"
#include "SkypeInfo.h"

// The users tree's content, built as plain data first and inserted into the
// tree in one pass afterwards: thousands of sorted tree inserts take
// quadratic time, and plain data can be checked without a window.

enum UserItemKind { kUserContact = 1, kUserGroup = 2, kUserGroupChat = 3 };

inline constexpr wchar_t kRecentUsersGroup[] = L"Recent Users";
inline constexpr wchar_t kAllContactsGroup[] = L"All Contacts";

// What each item of the users tree carries.
struct UserItem {
    int kind = kUserContact;
    std::wstring text;  // shown
    std::wstring name;  // the key: group name, user name or conversation identity
    // Last message time of a conversation under "Recent Users"; -1, -1 elsewhere.
    int timeLow = -1;
    int timeHigh = -1;

    std::int64_t Time() const;
    void SetTime(std::int64_t time);
};

struct UsersTreeNode {
    UserItem item;
    int image = 0;
    std::vector<UsersTreeNode> children;
};

// Images of the tree's image list.
int GroupImage(const std::wstring& rootText);
inline constexpr int kAgeGroupImage = 3;
// A group chat shows 0; a contact or conversation 1 when its history is
// kept, 2 when not.
int ItemImage(int conversationType, bool historyAllowed);

struct UsersTreeSource {
    std::vector<std::wstring> groupNames;  // the messenger's groups in order
    GroupMembers groupMembers;             // group -> user name
    RecentIdentityMap recent;              // days since the last message -> identities
    ConversationKindMap conversations;     // identity -> type and display name (every conversation)
    TextTimeMap lastTimes;                 // identity -> newest message time
    NameRecordList users;                  // authorized users: name, display name
    std::function<std::wstring(const std::wstring&)> displayNameOf;  // of a user name
    std::function<bool(const std::wstring&)> isAllowed;              // empty: every history kept
    std::function<std::wstring(std::int64_t)> ageLabel;              // days -> age group text
};

// Root groups "Recent Users" (age groups below it, newest conversation
// first), "All Contacts", then the messenger's groups; contacts in
// case-insensitive text order, equal texts in arrival order.
std::vector<UsersTreeNode> BuildUsersTree(const UsersTreeSource& source);

// Kind and image of a conversation item, from its identity.
UsersTreeNode MakeConversationNode(const std::wstring& identity, const UsersTreeSource& source);

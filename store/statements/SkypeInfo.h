#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ComPtr.h"
#include "RelvabindLib.h"
#include "RowCallbacks.h"

// days since the newest message -> identities
using RecentIdentityMap = std::map<int, std::vector<std::wstring>>;
// group name -> member handle
using GroupMembers = std::multimap<std::wstring, std::wstring>;

// The name cache: display names of users and conversations, the
// conversations that hold messages, the messenger's contact groups and the
// per-conversation history permission, read from the history database and
// the messenger's account object.
//
// Used from the event thread and the history window's thread at once, so it
// guards its state with a lock of its own and hands out copies. That lock is
// never held while the cache calls the store or the account object: a
// thread inside a store transaction holds DbCriticalSection and may call the
// cache, so the cache must never wait for DbCriticalSection while holding its
// lock. A reload builds its results first and puts them in place at once;
// readers see the old state or the new one, never a half-built one.
class SkypeInfo {
public:
    // Keeps a reference of its own on the account (may be null; then the
    // calls that need it throw _com_error with E_POINTER).
    explicit SkypeInfo(ISkype* account);
    ~SkypeInfo();
    SkypeInfo(const SkypeInfo&) = delete;
    SkypeInfo& operator=(const SkypeInfo&) = delete;

    // Reloads everything. A name keeps the first display name cached for it
    // until ClearDisplayNames. Errors of the account reach the caller as
    // _com_error, leaving the cache partly loaded.
    void LoadNames();
    // Reloads the contact groups; never fails outward.
    void LoadUserGroups();

    std::wstring GetDisplayName(const std::wstring& name);
    // The first name, in name order, whose cached display name is exactly
    // `displayName`; "" when none.
    std::wstring GetNameByDisplayName(const std::wstring& displayName) const;
    std::vector<std::wstring> GetConversationIdentities() const;
    // Sorts `identities` and tells whether they are exactly the cached
    // conversations.
    bool IsAllConversations(std::vector<std::wstring>& identities) const;
    // Handle of the account's current user.
    std::wstring GetCurrentUserName() const;
    // One key per identity, by which the users tree finds its items:
    // the recent label or group name, ":", the identity.
    void MakeGroupKeys(const std::vector<std::wstring>& identities, std::vector<std::wstring>& keys);
    // Saves the flags (the cached ones when `flags` is empty) in one
    // transaction, in insert or update form, all or none of them. Returns 0
    // when written, else the code of the statement (or the commit) that
    // failed; damage met on the way is told as damage.
    int SaveAllowHistory(const AllowMap& flags, bool insert);
    // Cached conversations with a non-deleted message, by days since their
    // newest one; also refreshes the active identities.
    void LoadRecentConversations(RecentIdentityMap& out);
    // The same from newest times already read (SelectLastMessageTimeByIdentity).
    void LoadRecentConversations(RecentIdentityMap& out, const TextTimeMap& newest);

    std::wstring GetOwnName() const;
    // The owner's Users.skype_id as decimal text.
    std::wstring GetOwnIdText() const;
    // Display name of the cached conversation with this skype_id; "" when none.
    std::wstring GetConversationName(int conversationId) const;

    // Copies of the cached state.
    NameRecordList Conversations() const;
    NameRecordList Users() const;
    NameMap DisplayNames() const;
    AllowMap AllowFlags() const;
    int ConversationCount() const;
    GroupMembers Groups() const;
    std::vector<std::wstring> GroupNames() const;
    std::set<std::wstring> ActiveIdentities() const;
    std::wstring OwnDisplayName() const;
    int OwnId() const;

    // The account it reads from (may be null).
    winlib::ComPtr<ISkype> Account() const { return m_account; }

    // Empties the display-name map so the next LoadNames takes fresh names.
    void ClearDisplayNames();

    // The cached permission of one conversation, if it has one.
    std::optional<bool> AllowFlag(const std::wstring& identity) const;
    // Replaces the cached permission when the identity has one; false when
    // it has none (nothing changes then).
    bool ReplaceAllowFlag(const std::wstring& identity, bool allowed);
    // Caches the permission of the identity, whether it had one or not.
    void SetAllowFlag(const std::wstring& identity, bool allowed);

private:
    winlib::ComPtr<IUser> CurrentUser() const;

    const winlib::ComPtr<ISkype> m_account;

    mutable std::mutex m_lock;
    NameRecordList m_conversations;
    NameRecordList m_users;
    NameMap m_displayNames;
    // Authors without a contact row (their users have negative ids): shown
    // by name, but no contact, so they get no permission.
    NameMap m_unlistedNames;
    AllowMap m_allowFlags;
    GroupMembers m_groups;
    std::vector<std::wstring> m_groupNames;
    std::set<std::wstring> m_activeIdentities;
    std::wstring m_ownName;
    std::wstring m_ownDisplayName;
    int m_ownId = 0;
};

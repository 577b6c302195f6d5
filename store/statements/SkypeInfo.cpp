/*
 * Implements the name cache. LoadNames reads the account object and the history database with
 * m_lock released, then puts the results in place under m_lock and reloads the groups last.
 * Readers take m_lock only to copy or look up, and GetDisplayName releases it around its store
 * read. SaveAllowHistory writes permissions inside one HistoryTransaction, rolling back on the
 * first failing statement. LoadRecentConversations groups cached identities by days since their
 * newest message and records them as the active set.
 */
#include "SkypeInfo.h"

#include <algorithm>

#include "AllowHistoryStatements.h"
#include "ComErrors.h"
#include "ConversationStatements.h"
#include "DateText.h"
#include "HistoryNotices.h"
#include "HistoryTransaction.h"
#include "MessengerUsers.h"
#include "NumberText.h"
#include "QueryRunner.h"
#include "StatementChain.h"
#include "Trace.h"
#include "UserStatements.h"

SkypeInfo::SkypeInfo(ISkype* account) : m_account(account) {}

SkypeInfo::~SkypeInfo() = default;

// Throws E_POINTER when the account is null or it hands back no current user, so callers use the
// pointer without checking it.
winlib::ComPtr<IUser> SkypeInfo::CurrentUser() const {
    winlib::ComPtr<IUser> user;
    CheckCom(RequireCom(m_account.Get())->get_CurrentUser(user.Out()));
    RequireCom(user.Get());
    return user;
}

void SkypeInfo::LoadNames() {
    TracePoint("SkypeInfo::LoadNames", 116);
    {
        // The conversation, user and permission caches are emptied before the reads, while the
        // display-name map is left, so names cached earlier survive the reload.
        std::lock_guard<std::mutex> guard(m_lock);
        m_conversations.clear();
        m_users.clear();
        m_allowFlags.clear();
    }
    // The account call and the queries below run with m_lock released; an account error thrown
    // here leaves the maps emptied just above.
    const std::wstring ownName = GetCurrentUserName();
    std::wstring ownIdText;
    // ownIdText stays empty when the owner has no user row, and then m_ownId keeps its previous
    // value (0 at first).
    SelectUserIdTextByName(ownName, ownIdText);

    NameMap storedNames;
    RunQuery(L"select distinct name, displayname from users where name!='' and isauthorized = 1", RowToNameMap,
             &storedNames);
    NameMap unlistedNames;
    // Users with a negative skype_id are kept apart from storedNames, so they get a shown name but
    // no default permission below.
    RunQuery(L"select name, displayname from users where name != '' and skype_id < 0", RowToNameMap, &unlistedNames);
    NameRecordList conversations;
    // One index seek per conversation to its first visible message, instead
    // of every message of the history read to list the conversations that
    // have one (seconds on a large history, with the store's lock held).
    RunQuery(L"select distinct conv.identity, conv.[displayname], conv.skype_id from [Conversations] conv where "
             L"exists (select 1 from Messages mess where mess.conv_id = conv.[skype_id] and mess.isdeleted is null) "
             L"order by conv.[displayname]",
             RowToNameRecordList, &conversations);
    NameRecordList users;
    SelectUsers(users);
    AllowMap storedFlags;
    RunQuery(L"select name, is_allowed from UsersAllowHistory", RowToAllowMap, &storedFlags);

    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_ownName = ownName;
        if (!ownIdText.empty()) m_ownId = TextToInt(ownIdText);
        // A name keeps the display name cached first.
        m_displayNames.insert(storedNames.begin(), storedNames.end());
        // The owner's display name is read from the merged map, so an older cached name wins over
        // the one just read; with no entry, m_ownDisplayName keeps its old value.
        if (auto own = m_displayNames.find(ownName); own != m_displayNames.end()) m_ownDisplayName = own->second;
        m_unlistedNames = std::move(unlistedNames);
        m_conversations = std::move(conversations);
        m_users = std::move(users);
        m_allowFlags = std::move(storedFlags);
        // Every user gets a permission, on by default, in the cache only: a
        // row written for it would read as the user's choice, and beat the
        // one a salvage brings from a damaged history (the names cached may
        // even be that history's). No row means allowed everywhere.
        for (const auto& entry : m_displayNames) m_allowFlags.emplace(entry.first, true);
    }
    // Runs after m_lock is released, once names and flags are in place.
    LoadUserGroups();
}

std::wstring SkypeInfo::GetDisplayName(const std::wstring& name) {
    // The owner is matched against the live account object rather than the cache; this throws
    // _com_error when the account or its current user is missing.
    const winlib::ComPtr<IUser> owner = CurrentUser();
    if (name == GetUserHandle(owner.Get())) return GetUserDisplayName(owner.Get());

    int conversationId = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // An empty cached name counts as absent. Lookup goes through display names, then unlisted
        // authors, then conversations, and finally returns the name itself.
        if (auto found = m_displayNames.find(name); found != m_displayNames.end() && !found->second.empty())
            return found->second;
        if (auto found = m_unlistedNames.find(name); found != m_unlistedNames.end() && !found->second.empty())
            return found->second;
        auto conversation = std::find_if(m_conversations.begin(), m_conversations.end(),
                                         [&](const NameRecord& record) { return record.name == name; });
        if (conversation == m_conversations.end()) return name;
        // Only the id crosses the unlock, because a reload may replace the conversation list in
        // the meantime.
        conversationId = conversation->id;
    }
    // The conversation may have been renamed since the cache was loaded.
    std::wstring current;
    SelectConversationDisplayNameById(conversationId, current);
    std::lock_guard<std::mutex> guard(m_lock);
    // The list is searched again, since a LoadNames between the two locks may have replaced it.
    // When the name is gone, nothing is updated, but the fresh name is still returned.
    auto conversation = std::find_if(m_conversations.begin(), m_conversations.end(),
                                     [&](const NameRecord& record) { return record.name == name; });
    if (conversation != m_conversations.end()) conversation->displayName = current;
    return current;
}

std::wstring SkypeInfo::GetNameByDisplayName(const std::wstring& displayName) const {
    std::lock_guard<std::mutex> guard(m_lock);
    // A linear scan over every cached name; an empty displayName matches the first name cached
    // without a display name.
    for (const auto& [name, cached] : m_displayNames)
        if (cached == displayName) return name;
    return {};
}

std::vector<std::wstring> SkypeInfo::GetConversationIdentities() const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::wstring> identities;
    identities.reserve(m_conversations.size());
    for (const auto& conversation : m_conversations) identities.push_back(conversation.name);
    return identities;
}

bool SkypeInfo::IsAllConversations(std::vector<std::wstring>& identities) const {
    std::vector<std::wstring> cached = GetConversationIdentities();
    std::sort(identities.begin(), identities.end());
    std::sort(cached.begin(), cached.end());
    // Duplicates in identities that the cache lacks make the lists unequal, and the caller's
    // vector stays sorted afterwards.
    return identities == cached;
}

std::wstring SkypeInfo::GetCurrentUserName() const { return GetUserHandle(CurrentUser().Get()); }

int SkypeInfo::SaveAllowHistory(const AllowMap& flags, bool insert) {
    // An empty argument takes a copy of the cached flags under m_lock before the transaction
    // starts, so m_lock is not held while the statements run.
    const AllowMap toSave = flags.empty() ? AllowFlags() : flags;
    // A statement that meets damage has the file set aside at once, inside
    // the transaction; what that tells waits until the store's lock is left.
    HeldHistoryNotices told;
    HistoryTransaction transaction;
    StatementChain chain;
    for (const auto& [identity, allowed] : toSave)
        if (!chain.Take(SaveUserAllowHistory(identity, allowed, insert))) break;
    if (chain.Code() != 0) {
        transaction.Rollback();
        return chain.Code();
    }
    // Locals are destroyed in reverse order of declaration, so told goes last, after both the
    // transaction and the chain.
    return transaction.Commit();
}

void SkypeInfo::LoadRecentConversations(RecentIdentityMap& out) {
    TextTimeMap newest;
    // Reads each identity's newest message time, then groups them through the overload below.
    SelectLastMessageTimeByIdentity(newest);
    LoadRecentConversations(out, newest);
}

void SkypeInfo::LoadRecentConversations(RecentIdentityMap& out, const TextTimeMap& newest) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Until the final assignment, readers see an empty active set.
        m_activeIdentities.clear();
    }
    const std::vector<std::wstring> cachedList = GetConversationIdentities();
    // A set of the cached identities makes each membership test logarithmic and drops times of
    // conversations the cache does not hold.
    const std::set<std::wstring> cached(cachedList.begin(), cachedList.end());
    std::set<std::wstring> active;
    for (const auto& [identity, time] : newest) {
        if (!cached.count(identity)) continue;
        // The stored time is narrowed to 32 bits for DaysSince, which counts whole local days; a
        // message from yesterday lands under key 1.
        const auto days = DaysSince(static_cast<std::uint32_t>(time));
        // out is not cleared first, so identities are added to whatever the caller passed in.
        out[static_cast<int>(days)].push_back(identity);
        active.insert(identity);
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_activeIdentities = std::move(active);
}

std::wstring SkypeInfo::GetOwnName() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ownName;
}

// m_ownId is 0 until a LoadNames finds the owner's user row.
std::wstring SkypeInfo::GetOwnIdText() const { return IntToText(OwnId()); }

std::wstring SkypeInfo::GetConversationName(int conversationId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& conversation : m_conversations)
        if (conversation.id == conversationId) return conversation.displayName;
    return {};
}

NameRecordList SkypeInfo::Conversations() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_conversations;
}

NameRecordList SkypeInfo::Users() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_users;
}

NameMap SkypeInfo::DisplayNames() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_displayNames;
}

AllowMap SkypeInfo::AllowFlags() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_allowFlags;
}

int SkypeInfo::ConversationCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_conversations.size());
}

GroupMembers SkypeInfo::Groups() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_groups;
}

std::vector<std::wstring> SkypeInfo::GroupNames() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_groupNames;
}

std::set<std::wstring> SkypeInfo::ActiveIdentities() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_activeIdentities;
}

std::wstring SkypeInfo::OwnDisplayName() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ownDisplayName;
}

int SkypeInfo::OwnId() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ownId;
}

void SkypeInfo::ClearDisplayNames() {
    std::lock_guard<std::mutex> guard(m_lock);
    // Only display names are dropped, so the next LoadNames refills them from the database instead
    // of keeping older entries.
    m_displayNames.clear();
}

std::optional<bool> SkypeInfo::AllowFlag(const std::wstring& identity) const {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_allowFlags.find(identity);
    if (found == m_allowFlags.end()) return std::nullopt;
    return found->second;
}

void SkypeInfo::SetAllowFlag(const std::wstring& identity, bool allowed) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_allowFlags[identity] = allowed;
}

bool SkypeInfo::ReplaceAllowFlag(const std::wstring& identity, bool allowed) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_allowFlags.find(identity);
    if (found == m_allowFlags.end()) return false;
    found->second = allowed;
    return true;
}

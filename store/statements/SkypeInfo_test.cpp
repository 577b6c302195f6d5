/*
 * Tests SkypeInfo against the populated history database and a fake messenger account whose user
 * is "me". They cover loading the name cache, the order in which display names are looked up,
 * permission flags versus the rows actually stored, group reading and its failure path,
 * recent-conversation buckets and group keys, the account's reference count, and how the cache
 * lock behaves while another thread holds a store transaction. Each test builds its own SkypeInfo
 * from the fixture's account after adding any groups it needs.
 */
#include "SkypeInfo.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <comdef.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "EngineTestSupport.h"
#include "FakeMessenger.h"
#include "HistoryTransaction.h"
#include "SeamFakes.h"
#include "StoreTestSupport.h"

namespace {

using namespace fakemessenger;
using statementstest::OpenedHistory;

// Conversation 12's identity in the populated history; its quote and punctuation exercise SQL
// quoting and sort before the letter names.
constexpr wchar_t kGroup[] = L"#me/$alice;d'art";

// Returns the HRESULT carried by a thrown _com_error, or S_OK when the call returns normally; any
// other exception propagates to the test.
HRESULT ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const _com_error& error) {
        return error.Error();
    }
    return S_OK;
}

class SkypeInfoTest : public testing::Test {
protected:
    // The messenger's display name differs from the store's "Me Myself", so a result shows which
    // source answered.
    SkypeInfoTest() : m_skype(MakeSkype(L"me")) { m_skype->currentUser->displayName = L"Me (messenger)"; }

    OpenedHistory m_history;
    Ptr<FakeSkype> m_skype;
};

// Mallory's conversation is left out because all its messages are deleted. The list is ordered by
// display name, so carol's empty one comes first. Carol and me are allowed without a row, and the
// final query proves no row was written for them.
TEST_F(SkypeInfoTest, LoadNamesFillsTheCacheAndGivesEveryUserAPermissionInTheCacheOnly) {
    SkypeInfo info(m_skype.Get());
    info.LoadNames();

    EXPECT_EQ(info.GetOwnName(), L"me");
    EXPECT_EQ(info.OwnId(), 1);
    EXPECT_EQ(info.GetOwnIdText(), L"1");
    EXPECT_EQ(info.OwnDisplayName(), L"Me Myself");
    // Conversations with a visible message, by display name (mallory's are
    // all deleted).
    EXPECT_EQ(info.Conversations(), (NameRecordList{{L"carol", L"", 14, 0},
                                                    {L"alice", L"Alice", 10, 0},
                                                    {kGroup, L"Art d'Eco", 12, 0},
                                                    {L"bob", L"Bob O'Brien", 11, 0}}));
    EXPECT_EQ(info.ConversationCount(), 4);
    EXPECT_EQ(info.Users().size(), 4u);
    EXPECT_EQ(info.DisplayNames(),
              (NameMap{{L"alice", L"Alice"}, {L"bob", L"Bob O'Brien"}, {L"carol", L""}, {L"me", L"Me Myself"}}));
    EXPECT_EQ(info.AllowFlags(), (AllowMap{{L"alice", true}, {L"bob", false}, {L"carol", true}, {L"me", true}}));
    // A row would read as the user's own choice.
    EXPECT_EQ(m_history.Rows(L"select name, is_allowed from UsersAllowHistory order by name"),
              (testsupport::HistoryRows{{L"alice", L"1"}, {L"bob", L"0"}}));
}

// A reload does not pick up the changed store value while the name is cached; only after
// ClearDisplayNames does the next load read "Robert".
TEST_F(SkypeInfoTest, ADisplayNameStaysCachedUntilTheMapIsEmptied) {
    SkypeInfo info(m_skype.Get());
    info.LoadNames();
    m_history.Execute(L"update Users set displayname = 'Robert' where name = 'bob'");
    info.LoadNames();
    EXPECT_EQ(info.DisplayNames().at(L"bob"), L"Bob O'Brien");
    info.ClearDisplayNames();
    info.LoadNames();
    EXPECT_EQ(info.DisplayNames().at(L"bob"), L"Robert");
}

// A null account and an account with an empty current user both give E_POINTER, and the failed
// load leaves the conversation list empty.
TEST_F(SkypeInfoTest, WithoutAccountOrCurrentUserLoadingFails) {
    SkypeInfo none(nullptr);
    EXPECT_EQ(ErrorOf([&] { none.LoadNames(); }), E_POINTER);
    auto ownerless = MakeSkype(L"");
    SkypeInfo info(ownerless.Get());
    EXPECT_EQ(ErrorOf([&] { info.LoadNames(); }), E_POINTER);
    EXPECT_EQ(ErrorOf([&] { info.GetCurrentUserName(); }), E_POINTER);
    EXPECT_EQ(ErrorOf([&] { info.GetDisplayName(L"bob"); }), E_POINTER);
    EXPECT_TRUE(info.Conversations().empty());
}

TEST_F(SkypeInfoTest, DisplayNames) {
    // Someone who wrote without being a contact, as the mirror keeps them.
    m_history.Execute(L"insert into Users (skype_id, displayname, name) values (-1, 'Dave Visitor', 'dave')");
    SkypeInfo info(m_skype.Get());
    info.LoadNames();
    // Changed after the load, so the carol case can only pass if her conversation name is read
    // from the store again.
    m_history.Execute(L"update Conversations set displayname = 'Carol''s chat' where skype_id = 14");
    struct Case {
        std::wstring name;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"me", L"Me (messenger)"},       // the owner: from the messenger
        {L"bob", L"Bob O'Brien"},         // a user
        {L"carol", L"Carol's chat"},      // no user display name: the conversation's, read afresh
        {kGroup, L"Art d'Eco"},           // a conversation
        {L"dave", L"Dave Visitor"},       // an author without a contact row
        {L"stranger", L"stranger"},
    };
    for (const Case& c : cases) EXPECT_EQ(info.GetDisplayName(c.name), c.expected);
    EXPECT_EQ(info.GetConversationName(14), L"Carol's chat") << "the cached name was refreshed";
    // An unknown conversation id gives an empty name.
    EXPECT_EQ(info.GetConversationName(99), L"");
    EXPECT_EQ(info.GetNameByDisplayName(L"Bob O'Brien"), L"bob");
    EXPECT_EQ(info.GetNameByDisplayName(L"Nobody"), L"");
    EXPECT_EQ(info.GetCurrentUserName(), L"me");
    // No contact: no permission of its own.
    EXPECT_FALSE(info.AllowFlag(L"dave"));
    EXPECT_EQ(m_history.Value(L"select count(*) from UsersAllowHistory where name = 'dave'"), L"0");
}

// IsAllConversations sorts its argument in place and compares it with the full conversation set. A
// subset or a superset containing mallory, who has no visible conversation, is not "all".
TEST_F(SkypeInfoTest, AllConversationsWhateverTheOrder) {
    SkypeInfo info(m_skype.Get());
    info.LoadNames();
    std::vector<std::wstring> all = {L"bob", kGroup, L"alice", L"carol"};
    EXPECT_TRUE(info.IsAllConversations(all));
    EXPECT_EQ(all, (std::vector<std::wstring>{kGroup, L"alice", L"bob", L"carol"})) << "sorted in place";
    std::vector<std::wstring> some = {L"bob", L"alice"};
    EXPECT_FALSE(info.IsAllConversations(some));
    std::vector<std::wstring> more = {L"bob", kGroup, L"alice", L"carol", L"mallory"};
    EXPECT_FALSE(info.IsAllConversations(more));
}

// The duplicate id "g1" is skipped and the online group is ignored without marking "g3", so "Late"
// is still read. GroupNames lists only custom and shared groups, in read order.
TEST_F(SkypeInfoTest, GroupsByType) {
    auto& groups = m_skype->groups->items;
    groups.emplace_back(MakeGroup(grpCustomGroup, L"g1", L"Friends", {L"alice", L"bob"}));
    groups.emplace_back(MakeGroup(grpCustomGroup, L"g1", L"Friends again", {L"carol"}));  // id seen: skipped
    groups.emplace_back(MakeGroup(grpAllFriends, L"all", L"Every one", {L"alice", L"carol"}));
    groups.emplace_back(MakeGroup(grpUngroupedFriends, L"ungrouped", L"No group", {L"carol"}));
    groups.emplace_back(MakeGroup(grpOnlineFriends, L"g3", L"Online", {L"alice"}));  // ignored, id not marked
    groups.emplace_back(MakeGroup(grpSharedGroup, L"g2", L"Team", {L"me"}));
    groups.emplace_back(MakeGroup(grpCustomGroup, L"g3", L"Late", {L"bob"}));
    SkypeInfo info(m_skype.Get());
    info.LoadNames();
    EXPECT_EQ(info.Groups(), (GroupMembers{{L"All Contacts", L"alice"},
                                           {L"All Contacts", L"carol"},
                                           {L"Friends", L"alice"},
                                           {L"Friends", L"bob"},
                                           {L"Late", L"bob"},
                                           {L"Team", L"me"},
                                           {L"Ungrouped", L"carol"}}));
    EXPECT_EQ(info.GroupNames(), (std::vector<std::wstring>{L"Friends", L"Team", L"Late"}));
}

// nullAt = 2 makes the second item null. "Friends" is already filed and listed; then the catch-all
// adds the four visible conversations, but not mallory's, under "Users".
TEST_F(SkypeInfoTest, AFailingAccountPutsEveryConversationUnderUsers) {
    m_skype->groups->items.emplace_back(MakeGroup(grpCustomGroup, L"g1", L"Friends", {L"alice"}));
    m_skype->groups->items.emplace_back(MakeGroup(grpCustomGroup, L"g2", L"Broken", {L"bob"}));
    m_skype->groups->nullAt = 2;
    SkypeInfo info(m_skype.Get());
    info.LoadNames();
    EXPECT_EQ(info.Groups(), (GroupMembers{{L"Friends", L"alice"},
                                           {L"Users", L"carol"},
                                           {L"Users", L"alice"},
                                           {L"Users", kGroup},
                                           {L"Users", L"bob"}}));
    EXPECT_EQ(info.GroupNames(), (std::vector<std::wstring>{L"Friends"}));

    // A failure before any group is read leaves only the four "Users" entries and an empty name
    // list.
    m_skype->groups->failWith = E_FAIL;
    info.LoadUserGroups();
    EXPECT_EQ(info.Groups().count(L"Users"), 4u);
    EXPECT_EQ(info.Groups().size(), 4u);
    EXPECT_TRUE(info.GroupNames().empty());
}

TEST_F(SkypeInfoTest, RecentConversationsAndGroupKeys) {
    statementstest::UseWindowsTimeZone();  // UTC in this program
    testsupport::FixedClock clock(1730116800);  // 2024-10-28 12:00 UTC
    m_skype->groups->items.emplace_back(MakeGroup(grpCustomGroup, L"g1", L"Friends", {L"mallory", L"alice"}));
    SkypeInfo info(m_skype.Get());
    info.LoadNames();

    RecentIdentityMap recent;
    info.LoadRecentConversations(recent);
    // carol's newest visible message: 27 October 04:00; the group's 10 July;
    // alice's 11 April; bob's 7 February.
    EXPECT_EQ(recent, (RecentIdentityMap{{1, {L"carol"}}, {110, {kGroup}}, {200, {L"alice"}}, {264, {L"bob"}}}));
    EXPECT_EQ(info.ActiveIdentities(), (std::set<std::wstring>{L"alice", L"bob", L"carol", kGroup}));

    // The group conversation is 110 days back, so it gets the oldest label. Mallory has no visible
    // message and falls back to her group; "nobody" matches nothing and gets an empty prefix.
    std::vector<std::wstring> keys;
    info.MakeGroupKeys({L"carol", kGroup, L"mallory", L"nobody"}, keys);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Yesterday:carol", std::wstring(L"Older than 1 month:") + kGroup,
                                               L"Friends:mallory", L":nobody"}));
}

// An unknown name is not added to the flags. Saving with an empty flag list writes every cached
// flag, including alice's replaced one and the defaults for carol and me.
TEST_F(SkypeInfoTest, SavingPermissionsWithoutFlagsSavesTheCachedOnes) {
    SkypeInfo info(m_skype.Get());
    info.LoadNames();
    info.ReplaceAllowFlag(L"alice", false);
    EXPECT_FALSE(info.ReplaceAllowFlag(L"nobody", false));
    info.SaveAllowHistory({}, false);
    EXPECT_EQ(m_history.Rows(L"select name, is_allowed from UsersAllowHistory order by name"),
              (testsupport::HistoryRows{{L"alice", L"0"}, {L"bob", L"0"}, {L"carol", L"1"}, {L"me", L"1"}}));
}

// Constructing the cache adds exactly one reference to the account, and destroying it gives that
// reference back.
TEST_F(SkypeInfoTest, TheAccountKeepsOneReferenceWhileCached) {
    const ULONG before = RefCount(m_skype.Get()->Unknown());
    {
        SkypeInfo info(m_skype.Get());
        EXPECT_EQ(RefCount(m_skype.Get()->Unknown()), before + 1);
    }
    EXPECT_EQ(RefCount(m_skype.Get()->Unknown()), before);
}

// One thread reloads, one reads, and one repeatedly opens a store transaction and asks for a name
// that needs the store. The test passes only if all three finish and no reader sees a half-built
// list.
TEST_F(SkypeInfoTest, ReloadsReadersAndTransactionsOnOtherThreadsDoNotCollide) {
    SkypeInfo info(m_skype.Get());
    info.LoadNames();
    constexpr int kRounds = 40;
    std::atomic<bool> partial{false};
    std::thread loader([&] {
        for (int i = 0; i < kRounds; ++i) info.LoadNames();
    });
    std::thread reader([&] {
        for (int i = 0; i < kRounds * 20; ++i) {
            const size_t size = info.Conversations().size();
            // Only 0 or 4 are accepted; any other size means the reader saw a list that was still
            // being filled.
            if (size != 0 && size != 4) partial = true;
            info.GetNameByDisplayName(L"Alice");
        }
    });
    // A thread inside a store transaction asks the cache for a name that
    // needs the store: it must not wait on the loader while the loader waits
    // on its transaction.
    std::thread transactions([&] {
        for (int i = 0; i < kRounds; ++i) {
            HistoryTransaction transaction;
            info.GetDisplayName(L"carol");
        }
    });
    loader.join();
    reader.join();
    transactions.join();
    EXPECT_FALSE(partial.load());
    EXPECT_EQ(info.Conversations().size(), 4u);
}

// While this thread holds the store, a second thread blocks on it inside GetDisplayName. A third
// thread must still get cached answers within 20 seconds; the bounded wait turns a hang into a
// failure.
TEST_F(SkypeInfoTest, AThreadInsideATransactionStillReachesTheCache) {
    SkypeInfo info(m_skype.Get());
    info.LoadNames();
    enginetest::RecordedLockWaits waits;
    HistoryTransaction transaction;  // this thread holds the store
    // Another thread asks for a name that needs the store, and waits for it.
    std::thread other([&] { EXPECT_EQ(info.GetDisplayName(L"carol"), L""); });
    ASSERT_TRUE(waits.WaitFor(1)) << "the other thread never waited for the store";
    // The waiting thread must not be holding the cache meanwhile: asked from
    // a third thread, the cache answers while the store stays held.
    auto asked = std::async(std::launch::async, [&] {
        return std::make_pair(info.GetNameByDisplayName(L"Alice"), info.GetDisplayName(L"bob"));
    });
    const bool answered = asked.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (answered) {
        EXPECT_EQ(asked.get(), std::make_pair(std::wstring(L"alice"), std::wstring(L"Bob O'Brien")));
        // And so does this thread, inside its transaction.
        EXPECT_EQ(info.GetNameByDisplayName(L"Alice"), L"alice");
        EXPECT_EQ(info.GetDisplayName(L"bob"), L"Bob O'Brien");
    }
    // Committed before the join in every case, so the blocked thread can finish even when the
    // answers above failed.
    transaction.Commit();  // lets every waiting thread go, also after a failure
    other.join();
    EXPECT_TRUE(answered) << "the cache waited while the thread waiting for the store held it";
}

}  // namespace

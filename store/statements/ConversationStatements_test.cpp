/*
 * Tests the conversation lookups of the store against the populated fixture history: lookups by
 * identity and by id, renaming, member names, conversation kinds and the newest visible message
 * times. Each test opens its own copy of the fixture. Expected times come from the fixture's own
 * message list through NewestTime, so they follow the fixture. Several tests check one call
 * against another way of reaching the same answer: a grouped join written here, or the kinds of
 * every identity read back one list at a time. RecordedQueries shows that rejected input reaches
 * the engine with no query at all.
 */
#include "ConversationStatements.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ConversationDisplayNames.h"
#include "EngineTestSupport.h"
#include "PopulatedHistory.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SqlText.h"
#include "StderrCapture.h"
#include "StoreTestSupport.h"

namespace {

using statementstest::FixtureMessages;
using statementstest::OpenedHistory;

// Holds '#', '$', ';' and a single quote, so a lookup by this identity finds its row only if the
// identity is quoted as SQL text.
constexpr wchar_t kGroup[] = L"#me/$alice;d'art";

// Newest message time of the conversation, deleted messages counted or not.
int NewestTime(int conversationId, bool withDeleted) {
    // Starts at 0, so a conversation with no counted message answers 0.
    std::int64_t newest = 0;
    for (const auto& m : FixtureMessages())
        if (m.conversationId == conversationId && (withDeleted || !m.deleted)) newest = std::max(newest, m.timestamp);
    // Narrowed to int to compare against the pairs and maps the statements fill.
    return static_cast<int>(newest);
}

class ConversationStatementsTest : public testing::Test {
protected:
    // Opened afresh for each test, so rows one test inserts never reach another.
    OpenedHistory m_history;
};

TEST_F(ConversationStatementsTest, LookupsByIdentityAndId) {
    struct Case {
        std::wstring identity;
        std::wstring type;         // "unchanged" when not stored
        std::wstring displayName;  // likewise
    };
    const Case cases[] = {
        {kGroup, L"2", L"Art d'Eco"},
        {L"bob", L"1", L"Bob O'Brien"},
        {L"carol", L"1", L""},
        {L"nobody's", L"unchanged", L"unchanged"},
    };
    // Both outputs are seeded with "unchanged" because the by-identity selects leave them alone
    // for an unknown identity. Carol's stored empty name therefore shows as "", which differs from
    // "unchanged".
    for (const Case& c : cases) {
        std::wstring type = L"unchanged";
        std::wstring displayName = L"unchanged";
        SelectConversationType(c.identity, type);
        SelectConversationDisplayName(c.identity, displayName);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(displayName, c.displayName);
    }
    // Unlike the by-identity select, the by-id select always overwrites its output: "stale"
    // becomes the found name, and the unknown id 99 leaves "".
    std::wstring name = L"stale";
    SelectConversationDisplayNameById(12, name);
    EXPECT_EQ(name, L"Art d'Eco");
    SelectConversationDisplayNameById(99, name);
    EXPECT_EQ(name, L"");

    std::wstring names;
    // Names come back joined by commas with no space: ids 10 and 12 give "Alice,Art d'Eco".
    SelectConversationNames({10, 12}, names);
    EXPECT_EQ(names, L"Alice,Art d'Eco");
}

TEST_F(ConversationStatementsTest, AQuotedIdentityIsRenamedAndFoundAgain) {
    // Answers 0 when written. The new name holds both kinds of quote and the identity holds a
    // single quote, so reading the name back checks that both are quoted.
    EXPECT_EQ(UpdateConversationDisplayName(kGroup, L"Art d'Eco's \"club\""), 0);
    std::wstring displayName;
    SelectConversationDisplayName(kGroup, displayName);
    EXPECT_EQ(displayName, L"Art d'Eco's \"club\"");
}

TEST_F(ConversationStatementsTest, MemberNamesTakeOnlyANumber) {
    // Seeded with "stale" to show that the list is replaced, not appended to. It is sorted because
    // member order is not part of the answer.
    TextList names{L"stale"};
    SelectConversationMemberNames(L"12", names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (TextList{L"alice", L"bob", L"carol", L"me"}));

    // Records every statement run from here on. Each of the four inputs (an added condition, empty
    // text, exponent form and a trailing semicolon) must be refused before any SQL is built, and
    // it still clears the list.
    enginetest::RecordedQueries queries;
    for (const wchar_t* notANumber : {L"12 or 1=1", L"", L"1e3", L"12;"}) {
        TextList none{L"stale"};
        SelectConversationMemberNames(notANumber, none);
        EXPECT_TRUE(none.empty());
    }
    EXPECT_TRUE(queries.Queries().empty());
}

TEST_F(ConversationStatementsTest, LastMessageTimes) {
    // The bogus pair {1, 1} must be gone afterwards. An empty identity list asks for every
    // conversation, and 13 drops out because none of its messages is visible.
    IdPairList times{{1, 1}};
    SelectLastMessageTimes({}, times);
    std::sort(times.begin(), times.end());
    // Deleted messages do not count: 10, 11 and 14 end with one, 13 has
    // only deleted ones.
    for (int withDeletedNewest : {10, 11, 14})
        ASSERT_NE(NewestTime(withDeletedNewest, true), NewestTime(withDeletedNewest, false)) << withDeletedNewest;
    EXPECT_EQ(times, (IdPairList{{10, NewestTime(10, false)},
                                 {11, NewestTime(11, false)},
                                 {12, NewestTime(12, false)},
                                 {14, NewestTime(14, false)}}));
    // Only bob's conversation 11 and the group's conversation 12 answer. "nobody" and "mallory"
    // add nothing.
    SelectLastMessageTimes({L"bob", kGroup, L"nobody", L"mallory"}, times);
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, (IdPairList{{11, NewestTime(11, false)}, {12, NewestTime(12, false)}}));
}

// The newest times of messages not deleted as one grouped join over every
// message of the conversations: the answer the per-conversation seeks must
// keep.
IdPairList LastMessageTimesByJoin(const std::vector<std::wstring>& identities) {
    // The where clause on message columns drops any conversation whose messages are all deleted or
    // untimed, and any with no message at all; a left join alone would keep those with a NULL
    // time.
    std::wstring query =
        L"select c.[skype_id], MAX(mess.[skype_timestamp]) from [Conversations] c left join [Messages] mess on "
        L"mess.[conv_id] = c.[skype_id] where mess.[skype_timestamp] is not null and mess.[isdeleted] is null";
    if (!identities.empty()) {
        query += L" and c.[identity] in(";
        // Identities are quoted one by one and separated by ", ".
        for (std::size_t i = 0; i < identities.size(); ++i) query += (i ? L", " : L"") + QuoteSqlText(identities[i]);
        query += L")";
    }
    // Grouping by id merges two conversation rows that share an id into one answer, for example 11
    // under both "bob" and "bob again".
    query += L" group by c.skype_id";
    IdPairList out;
    // The result is compared unsorted with SelectLastMessageTimes, so both must give the same row
    // order.
    RunQuery(query, RowToIdPairList, &out);
    return out;
}

TEST_F(ConversationStatementsTest, LastMessageTimesAnswerAsAJoinOverEveryMessage) {
    // Beside the fixture (deleted messages, a conversation of deleted ones
    // only): a conversation without messages, one whose only message has no
    // time, two with the same newest time, one made last with the lowest
    // id whose newest message is deleted, a second row of conversation 11
    // under another identity, one without an id, and a message of no
    // conversation.
    m_history.Execute(
        L"insert into Conversations (skype_id, identity, displayname) values (20, 'empty', ''), "
        L"(21, 'no time', ''), (22, 'tie a', ''), (23, 'tie b', ''), (5, 'early', ''), (11, 'bob again', ''), "
        L"(NULL, 'no id', '');"
        L"insert into Messages (conv_id, skype_id, skype_timestamp, isdeleted) values (21, 9001, NULL, NULL), "
        L"(22, 9002, 1800000000, NULL), (23, 9003, 1800000000, NULL), (22, 9004, 1700000000, NULL), "
        L"(5, 9005, 1600000000, 1), (5, 9006, 1500000000, NULL), (NULL, 9007, 1900000000, NULL);");
    // The last list names only conversations without a timed message, so both sides must answer an
    // empty list.
    const std::vector<std::vector<std::wstring>> lists = {
        {},
        {L"bob", L"bob again"},
        {L"tie b", L"tie a", L"early", L"empty", L"no time", L"no id", L"mallory", L"nobody"},
        {L"alice", L"bob", kGroup, L"mallory", L"carol", L"empty", L"no time", L"tie a", L"tie b", L"early",
         L"bob again", L"no id"},
        {L"empty", L"no time"},
    };
    for (const auto& identities : lists) {
        // Seeded with a bogus pair that the call must replace.
        IdPairList times{{1, 1}};
        SelectLastMessageTimes(identities, times);
        EXPECT_EQ(times, LastMessageTimesByJoin(identities)) << identities.size() << " identities";
    }
    // Conversation 5's newest message (1600000000) is deleted, so it answers 1500000000.
    // Conversation 22 answers 1800000000 rather than 1700000000. The untimed 21, the empty 20, the
    // row without an id and the message of no conversation add nothing.
    IdPairList all;
    SelectLastMessageTimes({}, all);
    EXPECT_EQ(all, (IdPairList{{5, 1500000000},
                               {10, NewestTime(10, false)},
                               {11, NewestTime(11, false)},
                               {12, NewestTime(12, false)},
                               {14, NewestTime(14, false)},
                               {22, 1800000000},
                               {23, 1800000000}}));
}

TEST_F(ConversationStatementsTest, IdsByDisplayNameOrIdentityInActivityOrder) {
    // Seeded with 7, which must be replaced. Display names ("Alice", "Bob O'Brien") and an
    // identity (kGroup) both match, and the answer follows activity order, not the order asked.
    IdList ids{7};
    SelectConversationIdsByNames({kGroup, L"Alice", L"Bob O'Brien"}, ids);
    EXPECT_EQ(ids, (IdList{10, 11, 12}));  // dates 1000, 2000, 3000

    // An empty name list clears the ids and runs no query.
    enginetest::RecordedQueries queries;
    SelectConversationIdsByNames({}, ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(queries.Queries().empty());
}

TEST_F(ConversationStatementsTest, LastVisibleMessageTimeByIdentity) {
    const TextTimeMap expected{{L"alice", NewestTime(10, false)},
                               {L"bob", NewestTime(11, false)},
                               {kGroup, NewestTime(12, false)},
                               {L"carol", NewestTime(14, false)}};
    // Found among the newest rows, or looked up afterwards when the walk
    // stops before reaching them.
    for (int walkedRows : {kLastTimesWalkedRows, 1, 3}) {
        // The stale entry must go in every pass, whatever the walk length.
        TextTimeMap times{{L"stale", 1}};
        // A walk of 1 or 3 rows ends before reaching every identity, so the remaining identities
        // must be filled by the later lookup.
        SelectLastMessageTimeByIdentity(times, walkedRows);
        EXPECT_EQ(times, expected) << walkedRows;
    }
}

// A plain TEST with no OpenedHistory, so no store is open. StderrCapture shows that no failing
// statement reported anything, and the stale entry is still cleared.
TEST(ConversationStatementsClosed, LastVisibleMessageTimeRunsNothingWithoutStore) {
    TextTimeMap times{{L"stale", 1}};
    testsupport::StderrCapture errors;
    SelectLastMessageTimeByIdentity(times);
    const std::string text = errors.Text();
    EXPECT_TRUE(times.empty());
    EXPECT_EQ(text, "");
}

TEST_F(ConversationStatementsTest, KindsOfManyConversationsInOneRead) {
    // One read covers all five identities. "nobody" is not stored, so it is left out, and "stale"
    // is cleared, which leaves four entries.
    ConversationKindMap kinds{{L"stale", {}}};
    SelectConversationKinds({L"alice", kGroup, L"carol", L"nobody", L"bob"}, kinds);
    ASSERT_EQ(kinds.size(), 4u) << "unknown identities are left out, old entries cleared";
    EXPECT_EQ(kinds[L"alice"].type, 1);
    EXPECT_EQ(kinds[L"alice"].displayName, L"Alice");
    EXPECT_EQ(kinds[kGroup].type, 2);
    EXPECT_EQ(kinds[kGroup].displayName, L"Art d'Eco");
    EXPECT_EQ(kinds[L"carol"].displayName, L"");
    EXPECT_EQ(kinds[L"bob"].displayName, L"Bob O'Brien");

    // An empty identity list clears the map.
    SelectConversationKinds({}, kinds);
    EXPECT_TRUE(kinds.empty());
}

TEST_F(ConversationStatementsTest, KindsOfEveryConversationAnswerAsNamingThemAll) {
    // A later conversation under alice's identity: as with named ones, it counts.
    m_history.Execute(L"insert into Conversations (skype_id, identity, displayname, type) "
                      L"values (30, 'alice', 'Alice again', 1)");
    // Row 30 adds a second row under alice's identity. The map keeps one entry per distinct
    // identity, and row 30's name "Alice again" is the one kept.
    ConversationKindMap all{{L"stale", {}}};
    SelectAllConversationKinds(all);
    // Value answers text, so the size is compared as a string.
    EXPECT_EQ(std::to_wstring(all.size()), m_history.Value(L"select count(distinct identity) from Conversations"));
    EXPECT_FALSE(all.count(L"stale"));
    EXPECT_EQ(all[L"alice"].displayName, L"Alice again");

    // Feeding every identity back through SelectConversationKinds must give the same type and name
    // for each, so both calls must settle the duplicate alice the same way.
    std::vector<std::wstring> identities;
    for (const auto& [identity, kind] : all) identities.push_back(identity);
    ConversationKindMap named;
    SelectConversationKinds(identities, named);
    ASSERT_EQ(named.size(), all.size());
    for (const auto& [identity, kind] : named) {
        EXPECT_EQ(all[identity].type, kind.type) << identity;
        EXPECT_EQ(all[identity].displayName, kind.displayName) << identity;
    }
}

}  // namespace

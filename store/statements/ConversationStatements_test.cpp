#include "ConversationStatements.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ConversationDisplayNames.h"
#include "EngineTestSupport.h"
#include "PopulatedHistory.h"
#include "StderrCapture.h"
#include "StoreTestSupport.h"

namespace {

using statementstest::FixtureMessages;
using statementstest::OpenedHistory;

constexpr wchar_t kGroup[] = L"#me/$alice;d'art";

// Newest message time of the conversation, deleted messages counted or not.
int NewestTime(int conversationId, bool withDeleted) {
    std::int64_t newest = 0;
    for (const auto& m : FixtureMessages())
        if (m.conversationId == conversationId && (withDeleted || !m.deleted)) newest = std::max(newest, m.timestamp);
    return static_cast<int>(newest);
}

class ConversationStatementsTest : public testing::Test {
protected:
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
    for (const Case& c : cases) {
        std::wstring type = L"unchanged";
        std::wstring displayName = L"unchanged";
        SelectConversationType(c.identity, type);
        SelectConversationDisplayName(c.identity, displayName);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(displayName, c.displayName);
    }
    std::wstring name = L"stale";
    SelectConversationDisplayNameById(12, name);
    EXPECT_EQ(name, L"Art d'Eco");
    SelectConversationDisplayNameById(99, name);
    EXPECT_EQ(name, L"");

    std::wstring names;
    SelectConversationNames({10, 12}, names);
    EXPECT_EQ(names, L"Alice,Art d'Eco");
}

TEST_F(ConversationStatementsTest, AQuotedIdentityIsRenamedAndFoundAgain) {
    EXPECT_EQ(UpdateConversationDisplayName(kGroup, L"Art d'Eco's \"club\""), 0);
    std::wstring displayName;
    SelectConversationDisplayName(kGroup, displayName);
    EXPECT_EQ(displayName, L"Art d'Eco's \"club\"");
}

TEST_F(ConversationStatementsTest, MemberNamesTakeOnlyANumber) {
    TextList names{L"stale"};
    SelectConversationMemberNames(L"12", names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (TextList{L"alice", L"bob", L"carol", L"me"}));

    enginetest::RecordedQueries queries;
    for (const wchar_t* notANumber : {L"12 or 1=1", L"", L"1e3", L"12;"}) {
        TextList none{L"stale"};
        SelectConversationMemberNames(notANumber, none);
        EXPECT_TRUE(none.empty());
    }
    EXPECT_TRUE(queries.Queries().empty());
}

TEST_F(ConversationStatementsTest, LastMessageTimes) {
    IdPairList times{{1, 1}};
    SelectLastMessageTimes({}, times);
    std::sort(times.begin(), times.end());
    // Deleted messages count here.
    EXPECT_EQ(times, (IdPairList{{10, NewestTime(10, true)},
                                 {11, NewestTime(11, true)},
                                 {12, NewestTime(12, true)},
                                 {13, NewestTime(13, true)},
                                 {14, NewestTime(14, true)}}));
    SelectLastMessageTimes({L"bob", kGroup, L"nobody"}, times);
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, (IdPairList{{11, NewestTime(11, true)}, {12, NewestTime(12, true)}}));
}

TEST_F(ConversationStatementsTest, IdsByDisplayNameOrIdentityInActivityOrder) {
    IdList ids{7};
    SelectConversationIdsByNames({kGroup, L"Alice", L"Bob O'Brien"}, ids);
    EXPECT_EQ(ids, (IdList{10, 11, 12}));  // dates 1000, 2000, 3000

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
        TextTimeMap times{{L"stale", 1}};
        SelectLastMessageTimeByIdentity(times, walkedRows);
        EXPECT_EQ(times, expected) << walkedRows;
    }
}

TEST(ConversationStatementsClosed, LastVisibleMessageTimeRunsNothingWithoutStore) {
    TextTimeMap times{{L"stale", 1}};
    testsupport::StderrCapture errors;
    SelectLastMessageTimeByIdentity(times);
    const std::string text = errors.Text();
    EXPECT_TRUE(times.empty());
    EXPECT_EQ(text, "");
}

TEST_F(ConversationStatementsTest, KindsOfManyConversationsInOneRead) {
    ConversationKindMap kinds{{L"stale", {}}};
    SelectConversationKinds({L"alice", kGroup, L"carol", L"nobody", L"bob"}, kinds);
    ASSERT_EQ(kinds.size(), 4u) << "unknown identities are left out, old entries cleared";
    EXPECT_EQ(kinds[L"alice"].type, 1);
    EXPECT_EQ(kinds[L"alice"].displayName, L"Alice");
    EXPECT_EQ(kinds[kGroup].type, 2);
    EXPECT_EQ(kinds[kGroup].displayName, L"Art d'Eco");
    EXPECT_EQ(kinds[L"carol"].displayName, L"");
    EXPECT_EQ(kinds[L"bob"].displayName, L"Bob O'Brien");

    SelectConversationKinds({}, kinds);
    EXPECT_TRUE(kinds.empty());
}

}  // namespace

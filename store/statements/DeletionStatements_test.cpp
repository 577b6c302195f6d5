#include "DeletionStatements.h"

#include <gtest/gtest.h>

#include "PopulatedHistory.h"
#include "StoreTestSupport.h"

namespace {

using statementstest::OpenedHistory;

class DeletionTest : public testing::Test {
protected:
    std::wstring Count(const std::wstring& sql) const { return m_history.Value(L"select count(*) from " + sql); }
    OpenedHistory m_history;
};

TEST_F(DeletionTest, DeletingMessagesCountsWhatIsLeftAndRemovesAnEmptiedConversation) {
    // Conversation 14 shows 5001, 5002 and 5004.
    struct Step {
        int messageId;
        int expectedLeft;
    };
    const Step steps[] = {{5001, 2}, {5002, 1}, {5001, 1}, {5004, 0}};
    for (const Step& s : steps) EXPECT_EQ(DeleteMessage(s.messageId), s.expectedLeft) << s.messageId;

    EXPECT_EQ(Count(L"Conversations where skype_id = 14"), L"0");
    EXPECT_EQ(Count(L"ConversationsToUsers where convo_id = 14"), L"0");
    EXPECT_EQ(Count(L"Messages where conv_id = 14"), L"5") << "messages are only marked";
    EXPECT_EQ(Count(L"Messages where conv_id = 14 and isdeleted is null"), L"0");
    EXPECT_EQ(Count(L"Conversations"), L"4");
    EXPECT_EQ(Count(L"Messages where isdeleted is null"), L"107") << "nothing else changed";
}

TEST_F(DeletionTest, DeletingAMessageThatIsNotStoredChangesNothing) {
    EXPECT_EQ(DeleteMessage(9999), 0);
    EXPECT_EQ(Count(L"Conversations"), L"5");
    EXPECT_EQ(Count(L"ConversationsToUsers"), L"12");
    EXPECT_EQ(Count(L"Messages where isdeleted is null"), L"110");
}

TEST_F(DeletionTest, DeletingAConversation) {
    EXPECT_EQ(DeleteConversation(12), 0);
    EXPECT_EQ(Count(L"Conversations where skype_id = 12"), L"0");
    EXPECT_EQ(Count(L"ConversationsToUsers where convo_id = 12"), L"0");
    EXPECT_EQ(Count(L"Messages where conv_id = 12 and isdeleted = 1"), L"20");
    EXPECT_EQ(Count(L"Messages where isdeleted is null"), L"90");
}


TEST(DeletionPeriodTest, DeletingAPeriodTouchesOnlyThatPeriodOfTheGivenConversations) {
    using namespace statementstest;
    struct Case {
        const char* name;
        std::vector<int> conversations;
        std::int64_t start;
        std::int64_t end;
        int expectedDeleted;
        const wchar_t* visibleLeft;  // of the fixture's 110
        const wchar_t* conversationsLeft;
        const wchar_t* bookmarksLeft;
    };
    const Case cases[] = {
        {"first day of one conversation", {10}, kAliceStart, kAliceStart + kDay, 4, L"106", L"5", L"1"},
        {"start is inside, end is outside", {10}, kAliceStart + 6 * kHour, kAliceStart + 4 * 6 * kHour, 3, L"107",
         L"5", L"1"},
        {"a bookmarked message takes its bookmark", {10}, kAliceStart + 4 * 6 * kHour,
         kAliceStart + 5 * 6 * kHour, 1, L"109", L"5", L"0"},
        {"the last visible messages take the conversation", {14}, kCarolStart, kCarolStart + kDay, 3, L"107", L"4",
         L"1"},
        {"another listed conversation outside the period is untouched", {10, 11}, kAliceStart, kAliceStart + kDay, 4,
         L"106", L"5", L"1"},
        {"nothing visible in the period", {13}, kMalloryStart, kMalloryStart + 10 * kDay, 0, L"110", L"5", L"1"},
        {"no conversations", {}, kAliceStart, kAliceStart + kDay, 0, L"110", L"5", L"1"},
        {"an empty period", {10}, kAliceStart, kAliceStart, 0, L"110", L"5", L"1"},
    };
    for (const Case& c : cases) {
        OpenedHistory history;
        EXPECT_EQ(DeleteMessagesInPeriod(c.conversations, c.start, c.end), c.expectedDeleted) << c.name;
        EXPECT_EQ(history.Value(L"select count(*) from Messages where isdeleted is null"), c.visibleLeft)
            << c.name;
        EXPECT_EQ(history.Value(L"select count(*) from Conversations"), c.conversationsLeft) << c.name;
        EXPECT_EQ(history.Value(L"select count(*) from Bookmarks"), c.bookmarksLeft) << c.name;
    }
}

TEST_F(DeletionTest, DeletingAPeriodKeepsTheMessagesAroundIt) {
    using namespace statementstest;
    ASSERT_EQ(DeleteMessagesInPeriod({10}, kAliceStart + 6 * kHour, kAliceStart + 4 * 6 * kHour), 3);
    EXPECT_EQ(Count(L"Messages where conv_id = 10 and isdeleted = 1 and skype_id in (1002, 1003, 1004)"), L"3");
    EXPECT_EQ(Count(L"Messages where skype_id in (1001, 1005) and isdeleted is null"), L"2");
    EXPECT_EQ(Count(L"ConversationsToUsers where convo_id = 14"), L"2");
}

}  // namespace

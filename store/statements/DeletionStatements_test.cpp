#include "DeletionStatements.h"

#include <gtest/gtest.h>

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

}  // namespace

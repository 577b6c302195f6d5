/*
 * Checks DeleteChatHistory against the populated test history. Whole conversations go by id
 * together with their bookmarks, a period removes only its own messages, and ids or periods with
 * nothing visible report nothing. A store that cannot be written leaves everything in place and
 * shows one message box naming the reason. Each test reads the store back with counting queries
 * after the call and compares the counts with the returned result.
 */
#include "ChatDeletion.h"

#include <gtest/gtest.h>

#include <string>

#include "HistoryTransaction.h"
#include "PopulatedHistory.h"
#include "SeamFakes.h"
#include "StoreTestSupport.h"
#include "UnwritableHistory.h"

namespace {

using namespace statementstest;

class ChatDeletionTest : public testing::Test {
protected:
    // The extra row shares the timestamp kAliceStart of the conversation deleted in the first test
    // but belongs to conversation 11, so a deletion that picked conversations by message time
    // would remove it.
    ChatDeletionTest() {
        // Bob writes in the very second of Alice's first message.
        m_history.Execute(
            L"insert into Messages(body, conv_id, sender_id, skype_id, skype_timestamp) values('same second', 11, 3, "
            L"2100, " +
            std::to_wstring(kAliceStart) + L")");
    }
    std::wstring Count(const std::wstring& sql) const { return m_history.Value(L"select count(*) from " + sql); }
    OpenedHistory m_history;
};

TEST_F(ChatDeletionTest, WholeConversationsGoByIdWithTheirBookmarks) {
    const ChatDeletionResult result = DeleteChatHistory({10}, std::nullopt);
    EXPECT_TRUE(result.DeletedAnything());
    EXPECT_EQ(result.deletedMessages, 58);
    EXPECT_EQ(result.deletedConversations, (std::vector<int>{10}));
    EXPECT_EQ(result.removedBookmarks, (std::vector<int>{1005}));
    EXPECT_EQ(Count(L"Conversations where skype_id = 10"), L"0");
    EXPECT_EQ(Count(L"Messages where conv_id = 10 and isdeleted is null"), L"0");
    EXPECT_EQ(Count(L"Bookmarks"), L"0");
    // The other conversation's message of the same second stays.
    EXPECT_EQ(Count(L"Messages where skype_id = 2100 and isdeleted is null"), L"1");
    EXPECT_EQ(Count(L"Conversations where skype_id = 11"), L"1");
    EXPECT_EQ(TransactionDepth(), 0);
}

TEST_F(ChatDeletionTest, NothingToDeleteAnswersFalse) {
    struct Case {
        const char* name;
        std::vector<int> ids;
        std::optional<DeletionPeriod> period;
    };
    // The cases run in turn against one fixture, so each must leave the 111 visible messages (the
    // populated 110 plus the fixture's row) and the 5 conversations untouched for the next case to
    // be checked.
    const Case cases[] = {
        {"no ids", {}, std::nullopt},
        {"unknown conversation", {99}, std::nullopt},
        {"a period without messages", {11}, DeletionPeriod{0, kBobStart}},
        {"only deleted messages", {13}, DeletionPeriod{kMalloryStart, kMalloryStart + 10 * kDay}},
    };
    for (const Case& c : cases) {
        const ChatDeletionResult result = DeleteChatHistory(c.ids, c.period);
        EXPECT_FALSE(result.DeletedAnything()) << c.name;
        EXPECT_EQ(Count(L"Messages where isdeleted is null"), L"111") << c.name;
        EXPECT_EQ(Count(L"Conversations"), L"5") << c.name;
    }
    // A conversation deleted once is not deleted again.
    EXPECT_TRUE(DeleteChatHistory({12}, std::nullopt).DeletedAnything());
    EXPECT_FALSE(DeleteChatHistory({12}, std::nullopt).DeletedAnything());
}

TEST_F(ChatDeletionTest, APeriodDeletesOnlyItsMessages) {
    // Bob's first five days, and the whole visible history of Carol's.
    const ChatDeletionResult bob = DeleteChatHistory({11}, DeletionPeriod{kBobStart, kBobStart + 5 * kDay});
    EXPECT_EQ(bob.deletedMessages, 5);
    EXPECT_TRUE(bob.deletedConversations.empty());
    EXPECT_EQ(Count(L"Messages where conv_id = 11 and isdeleted is null"), L"25");
    EXPECT_EQ(Count(L"Messages where conv_id = 11 and isdeleted is null and skype_timestamp < " +
                    std::to_wstring(kBobStart + 5 * kDay)),
              L"0");

    // A conversation emptied by a period goes, as after its last message.
    const ChatDeletionResult carol = DeleteChatHistory({14, 10}, DeletionPeriod{kCarolStart, kCarolStart + kDay});
    EXPECT_EQ(carol.deletedMessages, 3);
    EXPECT_EQ(carol.deletedConversations, (std::vector<int>{14}));
    EXPECT_EQ(Count(L"Conversations where skype_id = 14"), L"0");
    EXPECT_EQ(Count(L"Conversations where skype_id = 10"), L"1");
}

TEST(UnwritableChatDeletionTest, AClearThatIsNotWrittenReportsNothingDeleted) {
    // Both branches of DeleteInTransaction, whole conversations and a period, are run against
    // every way of making the store unwritable.
    const std::optional<DeletionPeriod> periods[] = {std::nullopt, DeletionPeriod{kAliceStart, kAliceStart + 2 * kDay}};
    for (const UnwritableCase& c : kUnwritableCases) {
        for (const std::optional<DeletionPeriod>& period : periods) {
            SCOPED_TRACE(std::string(c.name) + (period ? ", a period" : ", a whole user"));
            testsupport::FakeMessageBoxes boxes;
            OpenedHistory history;
            ChatDeletionResult result;
            std::size_t told = 0;
            {
                UnwritableHistory unwritable(history, c.how);
                const std::size_t before = boxes.Calls().size();
                result = DeleteChatHistory({10, 14}, period);
                told = boxes.Calls().size() - before;
            }
            EXPECT_FALSE(result.DeletedAnything());
            EXPECT_EQ(result.deletedMessages, 0);
            EXPECT_TRUE(result.deletedConversations.empty());
            // Bookmark ids may already have been collected before a statement failed; an empty
            // list shows that DeleteChatHistory discards the partial result.
            EXPECT_TRUE(result.removedBookmarks.empty()) << "the bookmark stays";
            EXPECT_EQ(told, 1u);
            EXPECT_NE(boxes.Calls().back().text.find(c.reason), std::wstring::npos);
            // There is no fixture here, so the populated history's 110 visible messages are the
            // baseline.
            EXPECT_EQ(history.Value(L"select count(*) from Messages where isdeleted is null"), L"110");
            EXPECT_EQ(history.Value(L"select count(*) from Conversations"), L"5");
            EXPECT_EQ(history.Value(L"select count(*) from Bookmarks"), L"1");
        }
    }
}

}  // namespace

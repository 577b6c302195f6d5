// Both ways of asking for conversations' message times, one lookup per
// conversation and a walk of the time index, give the same answers.
#include "ConversationTimes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreTestSupport.h"

namespace {

// Messages (skype_id, conversation, time, deleted): conversation 1 at 100,
// 200 (deleted) and 300; conversation 2 at 250; conversation 3 at 400 (deleted).
class ConversationTimesTest : public testing::Test {
protected:
    void SetUp() override {
        m_history.Execute(
            L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, isdeleted) values "
            L"('m', 1, 1, 1, 100, NULL), ('m', 1, 1, 2, 200, 1), ('m', 1, 1, 3, 300, NULL), "
            L"('m', 2, 1, 4, 250, NULL), ('m', 3, 1, 5, 400, 1);");
    }

    statementstest::OpenedHistory m_history{statementstest::OpenedHistory::Content::SchemaOnly};
};

TEST_F(ConversationTimesTest, ReadWholeAndWalkedAnswerAlike) {
    struct Case {
        std::vector<int> ids;
        std::int64_t newest;            // NewestBelow(-1)
        std::int64_t newestBelow300;    // NewestBelow(300)
        std::int64_t firstSince101;     // FirstSince(101)
        bool any200To300;               // AnyIn(200, 300): the end excluded
        bool any250To251;
    };
    const Case cases[] = {
        {{}, 300, 250, 250, true, true},
        {{1}, 300, 100, 300, false, false},
        {{1, 2}, 300, 250, 250, true, true},
        {{2, 1, 2}, 300, 250, 250, true, true},
        {{3}, -1, -1, 0, false, false},  // only a deleted message
        {{9}, -1, -1, 0, false, false},
    };
    // A limit of 0 conversations always walks; every conversation together always walks.
    for (std::size_t seekConversations : {std::size_t{0}, std::size_t{10}}) {
        for (const Case& c : cases) {
            const ConversationTimes times(c.ids, seekConversations);
            const std::string label = testing::PrintToString(c.ids) + " seeking up to " + std::to_string(seekConversations);
            EXPECT_EQ(times.Seeks(), seekConversations > 0 && !c.ids.empty()) << label;
            EXPECT_EQ(times.NewestBelow(-1), c.newest) << label;
            EXPECT_EQ(times.NewestBelow(300), c.newestBelow300) << label;
            EXPECT_EQ(times.FirstSince(101), c.firstSince101) << label;
            EXPECT_EQ(times.AnyIn({{200, 300}, {250, 251}, {100, 100}}),
                      (std::vector<bool>{c.any200To300, c.any250To251, false}))
                << label;
            EXPECT_TRUE(times.AnyIn({}).empty()) << label;
        }
    }
}

}  // namespace

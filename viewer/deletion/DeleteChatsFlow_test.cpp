/*
 * Tests DeleteChats against the fixture's opened history. Every view callback is recorded, so each
 * test can check what was asked, dropped, bookmarked and refreshed, and the visible messages are
 * counted straight from the store. One test follows a full deletion, one the cases that must stop
 * early, and one a store that refuses writes, both for a whole user and for a period.
 */
#include "DeleteChatsFlow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PopulatedHistory.h"
#include "SeamFakes.h"
#include "StoreTestSupport.h"
#include "UnwritableHistory.h"

namespace {

using namespace statementstest;

class DeleteChatsFlowTest : public testing::Test {
protected:
    // Confirm records the question and returns the given answer; the other callbacks append to the
    // fixture's records, so results pile up across calls within one test.
    DeleteChatsViews Views(bool answer) {
        DeleteChatsViews views;
        views.confirm = [this, answer](const std::wstring& question) {
            asked.push_back(question);
            return answer;
        };
        views.dropConversations = [this](const std::vector<int>& ids) { dropped.push_back(ids); };
        views.dropBookmark = [this](int id) { bookmarks.push_back(id); };
        views.refresh = [this] { ++refreshes; };
        return views;
    }
    // Counts messages whose isdeleted is null, returned as text so it compares with wide-string
    // literals.
    std::wstring Visible() const { return m_history.Value(L"select count(*) from Messages where isdeleted is null"); }

    OpenedHistory m_history;
    std::vector<std::wstring> asked;
    std::vector<std::vector<int>> dropped;
    std::vector<int> bookmarks;
    int refreshes = 0;
};

TEST_F(DeleteChatsFlowTest, DeletesAfterAskingAndTellsTheViews) {
    EXPECT_TRUE(DeleteChats({10, 11}, std::nullopt, L"All of them?", Views(true)));
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"All of them?"}));
    EXPECT_EQ(dropped, (std::vector<std::vector<int>>{{10, 11}}));
    EXPECT_EQ(bookmarks, (std::vector<int>{1005}));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(Visible(), L"23");
}

TEST_F(DeleteChatsFlowTest, NothingAskedOrDeletedAnswersFalse) {
    struct Case {
        const char* name;
        std::vector<int> ids;
        bool answer;
        std::size_t questions;
    };
    // The three ways to get false: no ids returns before asking, a refusal returns after asking,
    // and an id with nothing to delete returns after asking; in each, the visible count stays at
    // its starting 110.
    for (const Case& c : {Case{"no ids", {}, true, 0}, Case{"refused", {10}, false, 1},
                          Case{"nothing there", {99}, true, 1}}) {
        // Only the questions are cleared, because no case may ever add to dropped or refreshes.
        asked.clear();
        EXPECT_FALSE(DeleteChats(c.ids, std::nullopt, L"Sure?", Views(c.answer))) << c.name;
        EXPECT_EQ(asked.size(), c.questions) << c.name;
        EXPECT_TRUE(dropped.empty()) << c.name;
        EXPECT_EQ(refreshes, 0) << c.name;
        EXPECT_EQ(Visible(), L"110") << c.name;
    }
}

// The views (the grid, the bookmarks tree, and through the answer the users
// tree and the calendar) change only for a clear that was written.
TEST_F(DeleteChatsFlowTest, AClearThatIsNotWrittenLeavesTheViewsAlone) {
    const std::optional<DeletionPeriod> periods[] = {std::nullopt, DeletionPeriod{kAliceStart, kAliceStart + 2 * kDay}};
    for (const UnwritableCase& c : kUnwritableCases) {
        for (const std::optional<DeletionPeriod>& period : periods) {
            SCOPED_TRACE(std::string(c.name) + (period ? ", a period" : ", a whole user"));
            testsupport::FakeMessageBoxes boxes;
            // Scoped to one iteration; once it goes, the store takes writes again, as the call
            // after the loops shows.
            UnwritableHistory unwritable(m_history, c.how);
            // Calls made before this deletion, so the check is that it showed exactly one message
            // box.
            const std::size_t before = boxes.Calls().size();
            EXPECT_FALSE(DeleteChats({10}, period, L"Sure?", Views(true)));
            EXPECT_TRUE(dropped.empty());
            EXPECT_TRUE(bookmarks.empty());
            EXPECT_EQ(refreshes, 0);
            EXPECT_EQ(boxes.Calls().size(), before + 1) << "told once";
        }
    }
    EXPECT_EQ(Visible(), L"110");
    EXPECT_EQ(m_history.Value(L"select count(*) from Bookmarks"), L"1");
    // Written again, the same clear goes through.
    EXPECT_TRUE(DeleteChats({10}, std::nullopt, L"Sure?", Views(true)));
    EXPECT_EQ(bookmarks, (std::vector<int>{1005}));
}

}  // namespace

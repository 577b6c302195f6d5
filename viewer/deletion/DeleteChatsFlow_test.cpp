#include "DeleteChatsFlow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PopulatedHistory.h"
#include "StoreTestSupport.h"

namespace {

using namespace statementstest;

class DeleteChatsFlowTest : public testing::Test {
protected:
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
    for (const Case& c : {Case{"no ids", {}, true, 0}, Case{"refused", {10}, false, 1},
                          Case{"nothing there", {99}, true, 1}}) {
        asked.clear();
        EXPECT_FALSE(DeleteChats(c.ids, std::nullopt, L"Sure?", Views(c.answer))) << c.name;
        EXPECT_EQ(asked.size(), c.questions) << c.name;
        EXPECT_TRUE(dropped.empty()) << c.name;
        EXPECT_EQ(refreshes, 0) << c.name;
        EXPECT_EQ(Visible(), L"110") << c.name;
    }
}

}  // namespace

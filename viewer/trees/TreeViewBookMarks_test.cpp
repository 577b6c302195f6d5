// The bookmarks tree on the populated history (bookmark 1005 "first bookmark").
#include "TreeViewBookMarks.h"

#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "TreeViewControl.h"
#include "TreeWindowTesting.h"
#include "UiTesting.h"
#include "WindowMessages.h"

using namespace wm;

namespace {

using statementstest::OpenedHistory;

// Each test gets a fresh tree over the opened history, created under a recording parent, loaded
// from the store and subscribed for selections.
class BookmarksTreeTest : public testing::Test {
protected:
    void SetUp() override {
        RECT rect{0, 0, 300, 300};
        ASSERT_TRUE(m_tree.Create(m_parent.Handle(), rect));
        m_tree.LoadBookmarks();
        m_tree.Subscribe(&m_subscriber);
    }
    HWND Tree() const { return m_tree.Handle(); }
    std::wstring Stored() const {
        // Reads the table as "id=body" entries joined by "|" in id order, so one string comparison
        // covers the whole store.
        return m_history.Value(L"select group_concat(message_id || '=' || body, '|') from "
                               L"(select * from Bookmarks order by message_id)");
    }

    OpenedHistory m_history;
    treetest::RecordingParent m_parent;
    treetest::RecordingSubscriber m_subscriber;
    // Members are destroyed in reverse order, so the tree, declared last, goes before its parent
    // window and the history it reads.
    TreeViewBookMarks m_tree;
};

TEST_F(BookmarksTreeTest, StoredBookmarksLoadAndNewOnesAreAddedOnce) {
    EXPECT_EQ(treetest::DescribeTree(Tree()), L"first bookmark\n");
    const std::wstring longText = L"Bob O'Brien: " + std::wstring(60, L'x');
    // 1005 is stored already, so "again" is dropped. The 73-character text is cut, and the CR LF
    // becomes two dots.
    m_tree.AddBookmarks({1005, 2001, 2002}, {L"again", longText, L"Alice: two\r\nlines"});
    // Repeating 2001 in a later call adds nothing, leaving three bookmarks.
    m_tree.AddBookmarks({2001}, {L"twice"});
    EXPECT_EQ(m_tree.Count(), 3u);
    // 50 characters: 13 of prefix, 34 x and three dots.
    const std::wstring cut = L"Bob O'Brien: " + std::wstring(34, L'x') + L"...";
    EXPECT_EQ(treetest::DescribeTree(Tree()), L"first bookmark\n" + cut + L"\nAlice: two..lines\n");
    EXPECT_EQ(Stored(), L"1005=first bookmark|2001=" + cut + L"|2002=Alice: two..lines");

    std::vector<std::wstring> texts;
    // 9999 is not bookmarked and is skipped, and the answer follows the asked order, not id order.
    m_tree.GetBookmarkTexts({2002, 9999, 1005}, texts);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Alice: two..lines", L"first bookmark"}));
}

TEST_F(BookmarksTreeTest, DeletingOneOrAllDeletesFromTheStoreToo) {
    m_tree.AddBookmarks({2001, 2002}, {L"a", L"b"});
    HTREEITEM one = m_tree.ItemOf(2001);
    ASSERT_TRUE(one);
    // The selection matters because the menu opens only on the caret item.
    TreeView_SelectItem(Tree(), one);
    {
        // While the picker lives, shown menus are recorded and answered with kDeleteBookmark. The
        // block ends it before the delete-all picker is made.
        winui::testing::PopupMenuPicker picker(TreeViewBookMarks::kDeleteBookmark);
        treetest::RightClickItem(Tree(), one);
        ASSERT_EQ(picker.Shown().size(), 1u);
    }
    // Only 2001 left the table, and 1005 and 2002 remain in id order.
    EXPECT_EQ(Stored(), L"1005=first bookmark|2002=b");
    EXPECT_EQ(treetest::DescribeTree(Tree()), L"first bookmark\nb\n");

    HTREEITEM first = TreeView_GetRoot(Tree());
    TreeView_SelectItem(Tree(), first);
    winui::testing::PopupMenuPicker picker(TreeViewBookMarks::kDeleteAll);
    treetest::RightClickItem(Tree(), first);
    ASSERT_EQ(picker.Shown().size(), 1u);
    // Delete all emptied both the map and the table.
    EXPECT_EQ(m_tree.Count(), 0u);
    EXPECT_EQ(m_history.Value(L"select count(*) from Bookmarks"), L"0");
}

TEST_F(BookmarksTreeTest, TheMenuShowsOnlyOnTheSelectedItemAndDeleteGoesToTheNextOne) {
    m_tree.AddBookmarks({2001}, {L"second"});
    HTREEITEM first = TreeView_GetRoot(Tree());
    HTREEITEM second = TreeView_GetNextSibling(Tree(), first);
    TreeView_SelectItem(Tree(), first);
    {
        winui::testing::PopupMenuPicker picker(TreeViewBookMarks::kDeleteBookmark);
        // second is not the caret item, so no menu may show.
        treetest::RightClickItem(Tree(), second);
        EXPECT_TRUE(picker.Shown().empty());
    }
    winui::testing::PopupMenuPicker picker(TreeViewBookMarks::kDeleteBookmark);
    treetest::RightClickItem(Tree(), first);
    EXPECT_EQ(treetest::DescribeTree(Tree()), L"second\n");
    // Deleting first moves the caret to second, and the parent receives that handle.
    const auto gone = m_parent.Received(WM_GOTO_BOOKMARK);
    ASSERT_EQ(gone.size(), 1u) << "the window shows the bookmark selected next";
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(gone[0].wParam), second);
}

TEST_F(BookmarksTreeTest, AClickPublishesAndEnterOrSpaceAskTheWindow) {
    HTREEITEM first = TreeView_GetRoot(Tree());
    treetest::ClickItem(Tree(), first);
    // The click publishes 1005, and the tree still selects the item itself.
    EXPECT_EQ(m_subscriber.items, std::vector<int>{1005});
    EXPECT_EQ(winui::TreeViewControl(Tree()).Caret(), first);

    SendMessageW(Tree(), WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(Tree(), WM_KEYDOWN, VK_SPACE, 0);
    const auto asked = m_parent.Received(WM_GOTO_BOOKMARK);
    // There is one request each for Enter and for Space, both carrying the caret item.
    ASSERT_EQ(asked.size(), 2u);
    std::vector<int> ids;
    // The handle sent to the parent reads back as message 1005.
    m_tree.GetBookmarkId(reinterpret_cast<HTREEITEM>(asked[0].wParam), ids);
    EXPECT_EQ(ids, std::vector<int>{1005});
}

TEST_F(BookmarksTreeTest, ABookmarkTheStoreDroppedLeavesTheTree) {
    // The row leaves the table first, because DropBookmark clears only the tree and the map.
    m_history.Execute(L"delete from Bookmarks where message_id = 1005");
    m_tree.DropBookmark(1005);
    EXPECT_EQ(m_tree.Count(), 0u);
    EXPECT_EQ(TreeView_GetCount(Tree()), 0u);
}

}  // namespace

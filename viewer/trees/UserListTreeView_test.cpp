// The users tree on the populated history and a made-up account with alice
// in two groups, in Central European time, "today" 28 October 2024.
#include "UserListTreeView.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "AllowHistoryFlags.h"
#include "FakeMessenger.h"
#include "PopulatedHistory.h"
#include "SeamFakes.h"
#include "SkypeInfo.h"
#include "StoreTestSupport.h"
#include "TreeItemPath.h"
#include "TreeItems.h"
#include "TreeWindowTesting.h"
#include "UiTesting.h"
#include "UnwritableHistory.h"
#include "WindowMessages.h"

using namespace wm;

namespace {

using namespace statementstest;
using namespace fakemessenger;

// The reference "today" of the made-up world; the tests write times as offsets from it in seconds,
// such as kToday - 86400 for a day earlier.
constexpr std::int64_t kToday = treetest::UsersWorld::kToday;
// Identity of the group chat shown as "Art d'Eco"; the key test puts it raw after a group text to
// show that such an identity still selects its item.
constexpr wchar_t kGroupChat[] = L"#me/$alice;d'art";

// Each test gets a fresh made-up world with alice added to a second messenger group, Work, and a
// 300 by 600 tree created under a recording parent that captures what the tree sends it.
class UsersTreeTest : public testing::Test {
protected:
    void SetUp() override {
        // The age groups and dates the tests expect depend on the Berlin time zone, so any other
        // zone skips rather than fails.
        if (!m_world.InBerlin()) GTEST_SKIP() << "needs KELVARIN_WINE_TZ=Europe/Berlin";
        // The Work group is added before the names are loaded and before any test fills the tree.
        m_world.skype->groups->items.emplace_back(MakeGroup(grpCustomGroup, L"g2", L"Work", {L"alice"}));
        m_names.LoadNames();
        RECT rect{0, 0, 300, 600};
        ASSERT_TRUE(m_tree.Create(m_parent.Handle(), rect));
        m_tree.Init(&m_names, &m_flags);
        // Notifications such as WM_USERS_SELECTED go to the recording parent, where the tests
        // count them.
        m_tree.SetNotifyWindow(m_parent.Handle());
    }
    HWND Tree() const { return m_tree.Handle(); }
    // Looks an item up by its texts from the root down; several tests assert the result is not
    // null before using it.
    HTREEITEM Find(const std::vector<std::wstring>& path) const { return treetest::FindPath(Tree(), path); }
    int Image(HTREEITEM item) const { return treetest::ItemImage(Tree(), item); }
    // Every item of the tree has its data, and no data outlives its item.
    void ExpectItemMapMatchesTree() const {
        // TreeView_GetCount counts items at every depth, so equal sizes mean one data entry per
        // tree item, with none left over from removed items.
        EXPECT_EQ(m_tree.ItemMapSize(), TreeView_GetCount(Tree()));
        ExpectPathsMatchTree();
    }
    // Every item is found under its parent's and its own text as the tree
    // shows them (one of several with the same path).
    void ExpectPathsMatchTree() const {
        // Maps each parent-and-item text path to every item that shows it; two conversations both
        // shown as Alice under one age group share one path and one set.
        std::map<std::wstring, std::set<HTREEITEM>> paths;
        for (HTREEITEM root : tree_items::Children(Tree(), nullptr)) {
            for (HTREEITEM item : tree_items::Subtree(Tree(), root)) {
                HTREEITEM parent = TreeView_GetParent(Tree(), item);
                const std::wstring parentText = parent ? m_tree.ItemText(parent) : L"";
                paths[TreeItemPath(parent ? &parentText : nullptr, m_tree.ItemText(item))].insert(item);
            }
        }
        // The tree's own index must hold exactly as many distinct paths, and for each one
        // ItemOfPath must return one of the items that share it.
        EXPECT_EQ(m_tree.Items().PathCount(), paths.size());
        for (const auto& [path, items] : paths)
            EXPECT_EQ(items.count(m_tree.Items().ItemOfPath(path)), 1u) << path;
    }

    // The references bind to members of m_world, which is declared first so it is built before
    // them; m_tree is declared last, so it is destroyed before the parent window it was created
    // in.
    treetest::UsersWorld m_world;
    OpenedHistory& m_history = m_world.history;
    SkypeInfo& m_names = m_world.names;
    AllowHistoryFlags& m_flags = m_world.flags;
    treetest::RecordingParent m_parent;
    UserListTreeView m_tree;
};

TEST_F(UsersTreeTest, GroupsAgeGroupsAndContactsInOrder) {
    m_tree.Fill();
    // Inside an age group conversations are ordered by their last message, newest first, not by
    // text; the contact groups below are in text order.
    EXPECT_EQ(treetest::DescribeTree(Tree()),
              L"Recent Users\n"
              L"  Yesterday\n"
              L"    \n"  // carol's conversation has no display name
              L"  Older than 1 month\n"
              L"    Art d'Eco\n"  // 11 July
              L"    Alice\n"      // 11 April
              L"    Bob O'Brien\n"  // 7 February
              L"All Contacts\n"
              L"  Alice\n"
              L"  Bob O'Brien\n"
              L"  carol\n"
              L"  Me Myself\n"
              L"Friends\n"
              L"  Alice\n"
              L"  Bob O'Brien\n"
              L"Work\n"
              L"  Alice\n");
    ExpectItemMapMatchesTree();
    // Images: 4 and 5 for the two fixed roots, 0 for a messenger group, 3 for an age group, 0 for
    // a group chat whatever its history setting, and 1 or 2 for a contact whose history is kept or
    // not.
    EXPECT_EQ(Image(Find({L"Recent Users"})), 4);
    EXPECT_EQ(Image(Find({L"All Contacts"})), 5);
    EXPECT_EQ(Image(Find({L"Friends"})), 0);
    EXPECT_EQ(Image(Find({L"Recent Users", L"Yesterday"})), 3);
    EXPECT_EQ(Image(Find({L"Recent Users", L"Older than 1 month", L"Art d'Eco"})), 0) << "a group chat";
    EXPECT_EQ(Image(Find({L"Friends", L"Bob O'Brien"})), 2) << "bob's history is not kept";
    EXPECT_EQ(m_tree.ItemData(Find({L"Recent Users", L"Older than 1 month", L"Art d'Eco"}))->kind, kUserGroupChat);
}

TEST_F(UsersTreeTest, ANewMessageMovesItsConversationOnceAndByIdentity) {
    // A second conversation that shows the same name as alice's.
    m_history.Execute(L"insert into Conversations (skype_id, identity, displayname, type) values (15, 'alias', 'Alice', 1);"
                      L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, type) "
                      L"values ('hi', 15, 2, 6001, 1713000000, 61)");
    // Names are reloaded after the insert so the new conversation is known before Fill; the older
    // age group then holds four items, alias among them.
    m_names.LoadNames();
    m_tree.Fill();
    HTREEITEM older = Find({L"Recent Users", L"Older than 1 month"});
    ASSERT_EQ(tree_items::Children(Tree(), older).size(), 4u);

    // A time a minute before kToday creates the Today age group and moves alias into it; true
    // reports the move.
    EXPECT_TRUE(m_tree.MoveToRecent(L"alias", kToday - 60));
    EXPECT_FALSE(m_tree.MoveToRecent(L"alias", kToday - 30)) << "already in Today";
    HTREEITEM today = Find({L"Recent Users", L"Today"});
    ASSERT_TRUE(today);
    ASSERT_EQ(tree_items::Children(Tree(), today).size(), 1u);
    EXPECT_EQ(m_tree.ItemData(TreeView_GetChild(Tree(), today))->name, L"alias");
    // FindChildByName matches the identity, so it finds alice's own item, which keeps its place.
    EXPECT_TRUE(m_tree.FindChildByName(older, L"alice")) << "the other conversation named Alice stays";
    EXPECT_EQ(tree_items::Children(Tree(), older).size(), 3u);

    // A message delivered late, older than the newest: the conversation
    // stays under the newest message's time.
    EXPECT_FALSE(m_tree.MoveToRecent(L"alias", kToday - 40 * 86400));
    HTREEITEM kept = Find({L"Recent Users", L"Today"});
    ASSERT_TRUE(kept);
    ASSERT_EQ(tree_items::Children(Tree(), kept).size(), 1u);
    // The newer time from the second call is kept, and no second item has been left behind in the
    // older group.
    EXPECT_EQ(m_tree.ItemData(TreeView_GetChild(Tree(), kept))->Time(), kToday - 30);
    EXPECT_EQ(tree_items::Children(Tree(), older).size(), 3u);
    ExpectItemMapMatchesTree();
}

TEST_F(UsersTreeTest, AllowHistoryChangesEveryItemOfTheContact) {
    m_tree.Fill();
    HTREEITEM alice = Find({L"All Contacts", L"Alice"});
    ASSERT_TRUE(alice);
    // The item is scrolled into view before the simulated right-click aims at it.
    TreeView_EnsureVisible(Tree(), alice);
    // The picker chooses the allow-history command from the menu the right-click opens and records
    // each menu it shows.
    winui::testing::PopupMenuPicker picker(UserListTreeView::kAllowHistory);
    treetest::RightClickItem(Tree(), alice);
    const auto shown = picker.Shown();
    ASSERT_EQ(shown.size(), 1u);
    const auto items = shown[0];
    // Index 0 is the allow-history item; its tick shows the stored choice before it is flipped.
    EXPECT_TRUE(items[0].checked && items[0].enabled) << "alice's history is kept";
    // The change is handled through the message loop, so the test waits up to 5000 ms for it
    // rather than checking at once.
    EXPECT_TRUE(winui::testing::PumpUntil([&] { return !m_flags.IsAllowed(L"alice"); }, 5000));
    EXPECT_EQ(m_history.Value(L"select is_allowed from UsersAllowHistory where name = 'alice'"), L"0");
    // All four of alice's items, in three contact groups and one age group, take image 2: the
    // command changes every item of the contact, not just the clicked one.
    for (const auto& path : {std::vector<std::wstring>{L"All Contacts", L"Alice"}, {L"Friends", L"Alice"},
                             {L"Work", L"Alice"}, {L"Recent Users", L"Older than 1 month", L"Alice"}})
        EXPECT_EQ(Image(Find(path)), 2) << path.back();
    EXPECT_EQ(m_parent.Received(WM_USERS_SELECTED).size(), 1u) << "the right-clicked contact's history loads";
}

TEST_F(UsersTreeTest, ARightClickedGroupGreysTheCommandsAndStillLoadsIt) {
    m_tree.Fill();
    // A picker given 0 picks no tree command here; the test only reads the menu it shows.
    winui::testing::PopupMenuPicker picker(0u);
    treetest::RightClickItem(Tree(), Find({L"Friends"}));
    const auto shown = picker.Shown();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 2u);
    // On a group both menu items are greyed, yet the click still selects the group and notifies
    // the parent once.
    for (const auto& item : shown[0]) EXPECT_FALSE(item.enabled) << item.id;
    EXPECT_EQ(m_parent.Received(WM_USERS_SELECTED).size(), 1u);
    EXPECT_EQ(m_tree.SelectedItems(), std::vector<HTREEITEM>{Find({L"Friends"})});
}

TEST_F(UsersTreeTest, ClearingRemembersOpenGroupsAndForgetsEveryItem) {
    m_tree.Fill();
    TreeView_Expand(Tree(), Find({L"Friends"}), TVE_EXPAND);
    TreeView_Expand(Tree(), Find({L"Recent Users"}), TVE_EXPAND);
    TreeView_Expand(Tree(), Find({L"Recent Users", L"Yesterday"}), TVE_EXPAND);
    // A selected item is added so that Clear can be seen to drop the selection too.
    m_tree.AddToSelection(Find({L"Friends", L"Alice"}));
    // Open groups come back in tree order, not in the order they were expanded; Work was never
    // expanded.
    EXPECT_EQ(m_tree.OpenGroups(), (std::vector<std::wstring>{L"Recent Users", L"Yesterday", L"Friends"}));
    m_tree.Clear();
    EXPECT_EQ(TreeView_GetCount(Tree()), 0u);
    EXPECT_EQ(m_tree.ItemMapSize(), 0u);
    EXPECT_TRUE(m_tree.SelectedItems().empty());
    // The list of open groups survives Clear, so after a new Fill, RestoreExpanded reopens them by
    // text.
    m_tree.Fill();
    m_tree.RestoreExpanded();
    EXPECT_TRUE(TreeView_GetItemState(Tree(), Find({L"Friends"}), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_FALSE(TreeView_GetItemState(Tree(), Find({L"Work"}), TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(UsersTreeTest, KeysAndBookmarksSelectConversationsByIdentity) {
    m_tree.Fill();
    // A key's group is an age group below "Recent Users", "All Contacts" or a
    // messenger group.
    struct KeyCase {
        std::wstring key;
        std::vector<std::wstring> path;  // empty: nothing is selected
    };
    // A key joins a group text and a name with a colon: a conversation identity under an age
    // group, a user name elsewhere. Work:bob fails because bob is not in Work, and Recent
    // Users:alice fails because that root holds age groups, not conversations.
    const KeyCase keys[] = {
        {L"Older than 1 month:" + std::wstring(kGroupChat), {L"Recent Users", L"Older than 1 month", L"Art d'Eco"}},
        {L"All Contacts:bob", {L"All Contacts", L"Bob O'Brien"}},
        {L"Friends:alice", {L"Friends", L"Alice"}},
        {L"Work:bob", {}},
        {L"Nowhere:alice", {}},
        {L"Recent Users:alice", {}},
    };
    for (const KeyCase& c : keys) {
        // Cleared for each case so the selection shows only what this key selected.
        m_tree.ClearSelection();
        EXPECT_EQ(m_tree.SelectUserByKey(c.key), !c.path.empty()) << testing::PrintToString(c.key);
        const std::vector<HTREEITEM> expected = c.path.empty() ? std::vector<HTREEITEM>{}
                                                               : std::vector<HTREEITEM>{Find(c.path)};
        EXPECT_EQ(m_tree.SelectedItems(), expected) << testing::PrintToString(c.key);
    }
    m_tree.ClearSelection();
    // SelectGroupByKey uses only the group part of the key and selects that group's item.
    EXPECT_TRUE(m_tree.SelectGroupByKey(L"All Contacts:bob"));
    EXPECT_EQ(m_tree.SelectedItems(), std::vector<HTREEITEM>{Find({L"All Contacts"})});
    m_tree.ClearSelection();

    // True only for both of Friends' contacts in their tree order; the reversed order and a lone
    // contact give false.
    EXPECT_TRUE(m_tree.IsWholeGroup({L"Friends:alice", L"Friends:bob"}));
    EXPECT_FALSE(m_tree.IsWholeGroup({L"Friends:bob", L"Friends:alice"}));
    EXPECT_FALSE(m_tree.IsWholeGroup({L"Friends:alice"}));

    m_tree.ClearSelection();
    // 1005 is the id of a message in alice's conversation; selecting by it picks that conversation
    // under its age group.
    m_tree.OnSelectItem(1005);  // a message of alice's
    EXPECT_EQ(m_tree.SelectedItems(), std::vector<HTREEITEM>{Find({L"Recent Users", L"Older than 1 month", L"Alice"})});
    EXPECT_TRUE(m_parent.Received(WM_USERS_SELECTED).empty()) << "a bookmark selects without reloading";
}

// Alice spoke again yesterday: her conversation is under "Yesterday", and a
// bookmark of her April message still selects it there.
TEST_F(UsersTreeTest, ABookmarkOlderThanItsConversationSelectsTheConversation) {
    // Copies message 1005's conversation and sender into a new message timed a day before kToday,
    // so alice's newest message is yesterday's.
    m_history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp) select 'again', "
                      L"conv_id, sender_id, 1100, " + std::to_wstring(kToday - 86400) +
                      L" from Messages where skype_id = 1005");
    m_tree.Fill();
    const HTREEITEM alice = Find({L"Recent Users", L"Yesterday", L"Alice"});
    ASSERT_NE(alice, nullptr) << treetest::DescribeTree(Tree());
    m_tree.OnSelectItem(1005);
    EXPECT_EQ(m_tree.SelectedItems(), std::vector<HTREEITEM>{alice});
}

// A choice the history cannot take is told, and the menu's tick and the
// item's image go on showing what is stored, whichever way it was.
TEST_F(UsersTreeTest, AChoiceThatCannotBeSavedIsToldAndTheTickShowsWhatIsStored) {
    m_tree.Fill();
    // Three contacts cover a stored yes, a stored no and no stored row, which also counts as kept.
    const struct {
        const wchar_t* name;
        std::vector<std::wstring> path;
        const wchar_t* stored;  // its row's is_allowed, "" for no row (kept)
        const wchar_t* still;
    } contacts[] = {
        {L"alice", {L"All Contacts", L"Alice"}, L"1", L"Kelvarin still keeps the history of Alice."},
        {L"bob", {L"Friends", L"Bob O'Brien"}, L"0", L"Kelvarin still does not keep the history of Bob O'Brien."},
        {L"carol", {L"All Contacts", L"carol"}, L"", L"Kelvarin still keeps the history of carol."},
    };
    // Every way of making the history unwritable is tried against every contact, with fresh
    // message-box and unwritable fakes for each pair.
    for (const UnwritableCase& c : kUnwritableCases) {
        for (const auto& contact : contacts) {
            // The name is narrowed by casting each wide character, which these ASCII names come
            // through unchanged.
            SCOPED_TRACE(std::string(c.name) + ", " + std::string(contact.name, contact.name + wcslen(contact.name)));
            testsupport::FakeMessageBoxes boxes;
            UnwritableHistory unwritable(m_history, c.how);
            // Counting the boxes first lets the check below demand exactly one new box from this
            // right-click.
            const std::size_t before = boxes.Calls().size();
            // Only a stored 0 means not kept; a missing row reads as kept.
            const bool kept = std::wstring(contact.stored) != L"0";
            HTREEITEM item = Find(contact.path);
            ASSERT_TRUE(item);
            TreeView_EnsureVisible(Tree(), item);
            {
                winui::testing::PopupMenuPicker picker(UserListTreeView::kAllowHistory);
                treetest::RightClickItem(Tree(), item);
                // The menu posted its command before it returned: handle it now.
                MSG msg;
                while (PeekMessageW(&msg, Tree(), 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
                ASSERT_EQ(picker.Shown().size(), 1u);
                // The tick shown before the click already matches the stored choice.
                EXPECT_EQ(picker.Shown()[0][0].checked, kept);
            }
            const auto calls = boxes.Calls();
            ASSERT_EQ(calls.size(), before + 1) << "the user was not told";
            EXPECT_EQ(calls.back().caption, L"Kelvarin");
            // A history made by a newer version has a fixed reason; every other case supplies its
            // own.
            const std::wstring why =
                c.how == Unwritable::NewerVersion ? L"is open read-only because a newer Kelvarin made it" : c.reason;
            EXPECT_NE(calls.back().text.find(L"The history database " + m_history.Path() + L" "), std::wstring::npos)
                << calls.back().text;
            EXPECT_NE(calls.back().text.find(why), std::wstring::npos) << calls.back().text;
            EXPECT_NE(calls.back().text.find(contact.still), std::wstring::npos) << calls.back().text;

            // group_concat over the contact's rows, wrapped in ifnull, gives '' when there is no
            // row, so one expected value per contact shows its row is unchanged.
            EXPECT_EQ(m_history.Value(L"select ifnull(group_concat(is_allowed), '') from UsersAllowHistory where "
                                      L"name = '" + std::wstring(contact.name) + L"'"),
                      contact.stored);
            EXPECT_EQ(m_flags.IsAllowed(contact.name), kept);
            // The image keeps matching the stored choice: 1 when kept, 2 when not.
            EXPECT_EQ(Image(Find(contact.path)), kept ? 1 : 2);
            winui::testing::PopupMenuPicker look(0u);
            treetest::RightClickItem(Tree(), Find(contact.path));
            ASSERT_EQ(look.Shown().size(), 1u);
            EXPECT_EQ(look.Shown()[0][0].checked, kept) << "the tick shows a choice that was not stored";
        }
    }
}

}  // namespace

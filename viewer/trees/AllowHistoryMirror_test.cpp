// "Allow history" through the users tree's own menu, on a history the
// server's mirror fills from main.db: for every kind of one-to-one
// conversation the tree offers the command on, the stored permission, the
// menu's tick, the item's image and what the mirror copies follow the user.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "AllowHistoryFlags.h"
#include "CDBTableMessage.h"
#include "DbConnection.h"
#include "EngineTestSupport.h"
#include "FakeMessenger.h"
#include "HistoryConnection.h"
#include "MirrorWorld.h"
#include "RecordedPauses.h"
#include "SkypeInfo.h"
#include "TreeItems.h"
#include "TreeWindowTesting.h"
#include "UiTesting.h"
#include "UserListTreeView.h"

namespace {

using namespace fakemessenger;

constexpr std::int64_t T = MirrorWorld::kNewest;

// A conversation of main.db, and where the users tree lists it.
struct Conversation {
    const char* name;
    const wchar_t* group;  // the root group the item is found under
    std::string identity;  // also the other party's messenger name
    std::int64_t convoId;
};

const Conversation kConversations[] = {
    {"an authorised contact", L"All Contacts", "bob", 1},
    {"a contact who is not authorised", L"Recent Users", "dave", 3},
    {"an author without a contact row", L"Recent Users", "erin", 4},
    {"a contact of a history that has no row of them yet", L"Friends", "frank", 5},
};

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The account kv.owner with bob (authorised), dave (a contact no longer
// authorised) and erin (who wrote without being a contact), whose dialogs the
// mirror has copied into the history; frank is in the messenger's group
// "Friends" but neither in main.db nor in the history yet, as in a history
// made afresh before the mirror brought its users back. The store has the
// history open, its names loaded, the users tree filled.
class AllowHistoryThroughTheTree : public testing::Test {
protected:
    void SetUp() override {
        m_world.AddStandardRows();
        m_world.Main().AddContact({.id = 5, .skypename = "dave", .displayname = "Dave", .isauthorized = 0});
        m_world.Main().AddConversation({.id = 3, .identity = "dave", .type = 1, .displayname = "Dave"});
        m_world.Main().AddConversation({.id = 4, .identity = "erin", .type = 1, .displayname = "Erin"});
        for (const auto& [convo, who] : {std::pair<std::int64_t, const char*>{3, "dave"}, {4, "erin"}}) {
            m_world.Main().AddParticipant({.convoId = convo, .identity = std::string("kv.owner")});
            m_world.Main().AddParticipant({.convoId = convo, .identity = std::string(who)});
        }
        m_world.AddMessage(10, T - 3000, std::string("from bob"), 1, "bob");
        m_world.AddMessage(11, T - 2000, std::string("from dave"), 3, "dave");
        m_world.AddMessage(12, T - 1000, std::string("from erin"), 4, "erin");
        m_main = std::make_unique<DbConnection>(m_world.MainDbPathUtf8());
        ASSERT_TRUE(Sync());
        ASSERT_EQ(m_world.HistoryMessageIds(), (std::vector<std::int64_t>{10, 11, 12}));
        ASSERT_EQ(m_world.HistoryValue(L"select count(*) from Users where skype_id < 0 and name = 'erin'"), L"1")
            << "erin is an author without a contact row";

        ASSERT_EQ(OpenHistoryDb(m_world.HistoryPath(), enginetest::BinFolder()), 0);
        m_skype->groups->items.emplace_back(MakeGroup(grpCustomGroup, L"g1", L"Friends", {L"bob", L"frank"}));
        m_names.LoadNames();
        RECT rect{0, 0, 300, 600};
        ASSERT_TRUE(m_tree.Create(m_parent.Handle(), rect));
        m_tree.Init(&m_names, &m_flags);
        m_tree.SetNotifyWindow(m_parent.Handle());
        m_tree.Fill();

        // frank reaches main.db only now, after the tree was filled.
        m_world.Main().AddContact({.id = 6, .skypename = "frank", .displayname = "Frank"});
        m_world.Main().AddConversation({.id = 5, .identity = "frank", .type = 1, .displayname = "Frank"});
        for (const char* who : {"kv.owner", "frank"})
            m_world.Main().AddParticipant({.convoId = 5, .identity = std::string(who)});
    }
    void TearDown() override { CloseHistoryDb(); }

    bool Sync() { return m_table.SincData(*m_main); }

    HWND Tree() const { return m_tree.Handle(); }
    // The conversation's item below its root group.
    HTREEITEM Item(const Conversation& c) const {
        for (HTREEITEM item : tree_items::Subtree(Tree(), m_tree.FindRootGroup(c.group))) {
            const UserItem* data = m_tree.ItemData(item);
            if (data && data->kind == kUserContact && data->name == Wide(c.identity)) return item;
        }
        return nullptr;
    }
    int Image(HTREEITEM item) const { return treetest::ItemImage(Tree(), item); }
    // Right-clicks the item and picks `command` (0: none) from the menu
    // shown; answers the "Allow history" item as the menu showed it.
    winui::testing::PopupMenuPicker::Item RightClick(HTREEITEM item, UINT command) {
        TreeView_EnsureVisible(Tree(), item);
        winui::testing::PopupMenuPicker picker(command);
        treetest::RightClickItem(Tree(), item);
        // The menu posted its command before it returned: handle it now.
        MSG msg;
        while (PeekMessageW(&msg, Tree(), 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        const auto shown = picker.Shown();
        if (shown.size() != 1 || shown[0].empty()) {
            ADD_FAILURE() << "no menu was shown";
            return {};
        }
        return shown[0][0];
    }
    std::wstring Stored(const Conversation& c) const {
        return m_world.HistoryValue(L"select group_concat(is_allowed) from UsersAllowHistory where name = '" +
                                    Wide(c.identity) + L"'");
    }
    bool Copied(std::int64_t messageId) const {
        return m_world.HistoryValue(L"select count(*) from Messages where skype_id = " + std::to_wstring(messageId)) ==
               L"1";
    }

    testsupport::RecordedPauses m_pauses;
    MirrorWorld m_world;
    CDBTableMessage m_table;
    std::unique_ptr<DbConnection> m_main;
    Ptr<FakeSkype> m_skype = MakeSkype(L"kv.owner");
    SkypeInfo m_names{m_skype.Get()};
    AllowHistoryFlags m_flags{m_names};
    treetest::RecordingParent m_parent;
    UserListTreeView m_tree;
};

TEST_F(AllowHistoryThroughTheTree, TheStoredPermissionTheTickAndTheMirrorFollowTheUser) {
    std::int64_t nextMessage = 100;
    for (const Conversation& c : kConversations) {
        SCOPED_TRACE(c.name);
        HTREEITEM item = Item(c);
        ASSERT_TRUE(item) << "the tree does not list the conversation";
        const auto before = RightClick(item, UserListTreeView::kAllowHistory);
        EXPECT_TRUE(before.checked && before.enabled) << "a history nobody turned off is kept";

        // Off.
        EXPECT_EQ(Stored(c), L"0");
        EXPECT_FALSE(m_flags.IsAllowed(Wide(c.identity)));
        const auto off = RightClick(Item(c), 0);
        EXPECT_FALSE(off.checked) << "the tick came back";
        EXPECT_EQ(Image(Item(c)), 2);
        const std::int64_t whileOff = nextMessage++;
        m_world.AddMessage(whileOff, T + whileOff, std::string("not kept"), c.convoId, c.identity);
        ASSERT_TRUE(Sync());
        EXPECT_FALSE(Copied(whileOff)) << "the mirror copied a message of a conversation turned off";

        // On again.
        RightClick(Item(c), UserListTreeView::kAllowHistory);
        EXPECT_EQ(Stored(c), L"1");
        EXPECT_TRUE(m_flags.IsAllowed(Wide(c.identity)));
        const auto on = RightClick(Item(c), 0);
        EXPECT_TRUE(on.checked);
        EXPECT_EQ(Image(Item(c)), 1);
        const std::int64_t whileOn = nextMessage++;
        m_world.AddMessage(whileOn, T + whileOn, std::string("kept again"), c.convoId, c.identity);
        ASSERT_TRUE(Sync());
        EXPECT_TRUE(Copied(whileOn)) << "the mirror left out a conversation turned on again";
    }
    // The names read again keep every choice, as the store holds it.
    const auto off = RightClick(Item(kConversations[1]), UserListTreeView::kAllowHistory);
    EXPECT_TRUE(off.checked);
    m_names.LoadNames();
    for (const Conversation& c : kConversations)
        EXPECT_EQ(m_flags.IsAllowed(Wide(c.identity)), c.convoId != 3) << c.name;
}

}  // namespace

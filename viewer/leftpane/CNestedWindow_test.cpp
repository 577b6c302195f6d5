// The whole left pane on the populated history and a made-up account, in
// Central European time with "today" 28 October 2024, under a hidden
// top-level window that records what the pane asks of the history window.
#include "CNestedWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "AllowHistoryFlags.h"
#include "CalendarStatements.h"
#include "ChatDeletion.h"
#include "DateFormatter.h"
#include "FakeMessenger.h"
#include "Commander.h"
#include "MemoryIniFile.h"
#include "PopulatedHistory.h"
#include "SeamFakes.h"
#include "SkypeInfo.h"
#include "StoreTestSupport.h"
#include "TreeItems.h"
#include "TreeWindowTesting.h"
#include "UiTesting.h"
#include "UnwritableHistory.h"
#include "WindowMessages.h"

using namespace wm;

namespace {

using namespace statementstest;

// This is the fixture's "today", against which the users tree sorts contacts into age groups.
constexpr std::int64_t kToday = treetest::UsersWorld::kToday;

// Deletes for real when told to agree, as the window's commander does.
class FakeCommander : public Commander {
public:
    // One entry per DeleteChats request, refused ones included, so tests can count and inspect
    // every question asked.
    struct Call {
        std::vector<int> ids;
        std::optional<DeletionPeriod> period;
        std::wstring question;
    };
    void SelectMessage(int, int) override {}
    bool DeleteChats(const std::vector<int>& ids, const std::optional<DeletionPeriod>& period,
                     const std::wstring& question) override {
        calls.push_back({ids, period, question});
        // Every call is recorded before the refusal check. A refusal or an empty id list leaves
        // the store untouched and returns false.
        if (!agree || ids.empty()) return false;
        // A delete that removed nothing counts as refused, so the pane keeps its trees as they
        // were.
        if (!DeleteChatHistory(ids, period).DeletedAnything()) return false;
        // This runs inside DeleteChats, before it returns true. The pane's post-delete check
        // therefore sees the trees as the window's reload leaves them.
        if (afterDelete) afterDelete();
        return true;
    }
    void DropBookmark(int) override {}
    void GetBookmarkTexts(const std::vector<int>&, std::vector<std::wstring>& texts) override { texts.clear(); }

    bool agree = true;
    // What the window's reload does to the trees after a delete.
    std::function<void()> afterDelete;
    std::vector<Call> calls;
};

// The calendar's text of a month of 2024 (1 January).
std::wstring MonthOf2024(int month) {
    std::tm first{};
    // tm_year counts from 1900 and tm_mon from 0, so month 3 is stored as 2.
    first.tm_year = 124;
    first.tm_mon = month - 1;
    first.tm_mday = 1;
    // The name goes through the application's own formatter, so it matches the calendar's text in
    // any locale.
    return UserDateFormatter().Format(first, L"%B");
}

// The calendar's path to March 2024, the month the fixture's clears take.
std::vector<std::wstring> MarchOf2024() { return {L"2024", MonthOf2024(3)}; }

class NestedWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // The expected boundaries are local midnights in that time zone, so under any other zone
        // the checks would fail.
        if (!m_world.InBerlin()) GTEST_SKIP() << "needs KELVARIN_WINE_TZ=Europe/Berlin";
        // Each export is recorded with its bounds, ids and kind so tests can check the pane's
        // arguments.
        m_pane.SetPeriodExporter([this](std::int64_t start, std::int64_t end, const std::vector<int>& ids, int kind) {
            m_exports.push_back({start, end, ids, kind});
        });
        RECT rect{0, 0, 250, 600};
        ASSERT_TRUE(m_pane.Create(m_parent.Handle(), rect, &m_commander, &m_names, &m_flags));
        // The size is applied before any test runs, so the panels and trees are laid out and their
        // items can be clicked.
        SendMessageW(m_pane.Handle(), WM_SIZE, 0, MAKELPARAM(250, 600));
    }

    HWND Users() { return m_pane.UsersTree().Handle(); }
    HWND Calendar() { return m_pane.CalendarTree().Handle(); }
    HTREEITEM Find(HWND tree, const std::vector<std::wstring>& path) { return treetest::FindPath(tree, path); }
    void ShowCalendar(const std::vector<int>& ids) {
        std::vector<std::tm> years;
        // The calendar is filled the way the window fills it: years read from the store for the
        // given conversations.
        SelectMessageYears(ids, years);
        m_pane.CalendarTree().Fill(years, ids);
    }
    size_t Reloads() const { return m_parent.Received(WM_UPDATE_HISTORY).size(); }
    // Builds and opens every item of the calendar.
    void OpenEveryPeriod(HTREEITEM first) {
        for (HTREEITEM item = first; item; item = TreeView_GetNextSibling(Calendar(), item)) {
            // Children are built on demand, so each item is built before it is expanded and
            // walked.
            m_pane.CalendarTree().BuildChildren(item);
            TreeView_Expand(Calendar(), item, TVE_EXPAND);
            OpenEveryPeriod(TreeView_GetChild(Calendar(), item));
        }
    }
    // The text path of every year, month and day the calendar holds, top
    // to bottom.
    std::vector<std::vector<std::wstring>> Periods() {
        std::vector<std::vector<std::wstring>> periods;
        std::vector<std::wstring> path;
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
            for (HTREEITEM item : tree_items::Children(Calendar(), parent)) {
                const CalendarItem* data = m_pane.CalendarTree().ItemData(item);
                // Conversation items sit below days and are left out; only years, months and days
                // make up periods.
                if (!data || data->level > kCalendarDay) continue;
                path.push_back(winui::TreeViewControl(Calendar()).ItemText(item));
                periods.push_back(path);
                walk(item);
                path.pop_back();
            }
        };
        walk(nullptr);
        return periods;
    }

    struct Export {
        std::int64_t start, end;
        std::vector<int> ids;
        int kind;
    };
    treetest::UsersWorld m_world;
    OpenedHistory& m_history = m_world.history;
    SkypeInfo& m_names = m_world.names;
    AllowHistoryFlags& m_flags = m_world.flags;
    FakeCommander m_commander;
    treetest::RecordingParent m_parent;
    CNestedWindow m_pane;
    std::vector<Export> m_exports;
};

TEST_F(NestedWindowTest, TheSameSelectionTwiceReloadsOnceAndRecentUsersGivesNoPairs) {
    HTREEITEM bob = Find(Users(), {L"Friends", L"Bob O'Brien"});
    ASSERT_TRUE(bob);
    TreeView_Expand(Users(), Find(Users(), {L"Friends"}), TVE_EXPAND);
    treetest::ClickItem(Users(), bob);
    // The second click gives the same pairs, so no second reload is sent.
    treetest::ClickItem(Users(), bob);
    EXPECT_EQ(Reloads(), 1u);
    EXPECT_EQ(m_pane.SelectedUsers(), (std::vector<UserPair>{{L"Friends", L"bob"}}));

    // "Recent Users" at the root stops the scan, so the pairs become empty. That differs from
    // {bob}, so a reload follows.
    treetest::ClickItem(Users(), Find(Users(), {L"Recent Users"}));
    EXPECT_TRUE(m_pane.SelectedUsers().empty());
    EXPECT_EQ(Reloads(), 2u) << "no pairs differ from bob: the window shows every conversation";

    // A messenger group expands to its leaves, in tree order.
    treetest::ClickItem(Users(), Find(Users(), {L"Friends"}));
    EXPECT_EQ(m_pane.SelectedUsers(), (std::vector<UserPair>{{L"Friends", L"alice"}, {L"Friends", L"bob"}}));
}

TEST_F(NestedWindowTest, ReloadingTheUsersKeepsASelectionUnderRecentUsers) {
    // The key names a contact below an age group of "Recent Users", which RestoreUsers must find
    // again after the rebuild.
    m_pane.SelectUsers({L"Older than 1 month:alice"});
    ASSERT_EQ(m_pane.SelectedUsers(), (std::vector<UserPair>{{L"Older than 1 month", L"alice"}}));
    const size_t reloads = Reloads();
    m_pane.ReloadUserList();
    EXPECT_EQ(m_pane.SelectedUsers(), (std::vector<UserPair>{{L"Older than 1 month", L"alice"}}));
    // The restored pairs equal the previous ones, so no reload is sent.
    EXPECT_EQ(Reloads(), reloads) << "the same pairs: nothing to reload";
    const std::vector<HTREEITEM> selected = m_pane.UsersTree().SelectedItems();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(m_pane.UsersTree().ItemData(selected[0])->name, L"alice");
}

TEST_F(NestedWindowTest, ReloadingTheUsersKeepsASelectionWhereverItsItemsStillAre) {
    using Path = std::vector<std::wstring>;
    struct Case {
        const char* what;
        std::vector<Path> selected;
        std::vector<UserPair> pairs;
    };
    // Each case lists the selected item paths and the pairs they must give. Whole groups expand to
    // all their leaves.
    const Case cases[] = {
        {"a contact below All Contacts", {{L"All Contacts", L"Bob O'Brien"}}, {{L"All Contacts", L"bob"}}},
        {"a contact below a messenger group", {{L"Friends", L"Alice"}}, {{L"Friends", L"alice"}}},
        {"a whole messenger group", {{L"Friends"}}, {{L"Friends", L"alice"}, {L"Friends", L"bob"}}},
        {"All Contacts as a whole",
         {{L"All Contacts"}},
         {{L"All Contacts", L"alice"}, {L"All Contacts", L"bob"}, {L"All Contacts", L"carol"},
          {L"All Contacts", L"me"}}},
        {"an age group",
         {{L"Recent Users", L"Older than 1 month"}},
         {{L"Older than 1 month", L"#me/$alice;d'art"}, {L"Older than 1 month", L"alice"},
          {L"Older than 1 month", L"bob"}}},
        {"contacts of two groups",
         {{L"All Contacts", L"carol"}, {L"Friends", L"Bob O'Brien"}},
         {{L"All Contacts", L"carol"}, {L"Friends", L"bob"}}},
    };
    UserListTreeView& users = m_pane.UsersTree();
    // Each selected item as its path, to find it again after the rebuild.
    const auto selectedPaths = [&] {
        std::vector<Path> paths;
        for (HTREEITEM item : users.SelectedItems()) {
            Path path;
            for (HTREEITEM at = item; at; at = TreeView_GetParent(Users(), at))
                path.insert(path.begin(), users.ItemText(at));
            paths.push_back(path);
        }
        return paths;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        users.ClearSelection();
        for (const Path& path : c.selected) users.AddToSelection(Find(Users(), path));
        // The message makes the pane read the selection that AddToSelection built, as a user's
        // click would.
        SendMessageW(m_pane.Handle(), WM_USERS_SELECTED, 0, 0);
        ASSERT_EQ(m_pane.SelectedUsers(), c.pairs);
        ASSERT_EQ(selectedPaths(), c.selected);
        const size_t reloads = Reloads();

        // After the rebuild, both the pairs and the selected items' paths must come back, and no
        // reload may be sent.
        m_pane.ReloadUserList();
        EXPECT_EQ(m_pane.SelectedUsers(), c.pairs);
        EXPECT_EQ(selectedPaths(), c.selected);
        EXPECT_EQ(Reloads(), reloads) << "the same pairs: the grid keeps its rows";
    }
}

TEST_F(NestedWindowTest, ReloadingTheUsersDropsASelectionWhoseItemWent) {
    m_pane.UsersTree().AddToSelection(Find(Users(), {L"Friends", L"Bob O'Brien"}));
    SendMessageW(m_pane.Handle(), WM_USERS_SELECTED, 0, 0);
    ASSERT_EQ(m_pane.SelectedUsers(), (std::vector<UserPair>{{L"Friends", L"bob"}}));
    const size_t reloads = Reloads();
    // bob left the messenger group; he is still among all contacts.
    ASSERT_EQ(m_world.skype->groups->items.size(), 1u);
    // Friends is rebuilt with alice only, so bob's item under Friends is gone after the reload.
    m_world.skype->groups->items[0] = fakemessenger::MakeGroup(grpCustomGroup, L"g1", L"Friends", {L"alice"});
    m_names.LoadUserGroups();

    m_pane.ReloadUserList();
    ASSERT_FALSE(Find(Users(), {L"Friends", L"Bob O'Brien"}));
    // RestoreUsers drops the key whose item went, which leaves no pairs. That differs from {bob},
    // so exactly one reload is sent.
    EXPECT_TRUE(m_pane.SelectedUsers().empty());
    EXPECT_TRUE(m_pane.UsersTree().SelectedItems().empty());
    EXPECT_EQ(Reloads(), reloads + 1) << "no pairs: the window shows every conversation";
}

TEST_F(NestedWindowTest, ClearingAMonthDeletesThatPeriodOnlyAndKeepsTheOtherMonths) {
    ShowCalendar({10});
    HTREEITEM march = Find(Calendar(), MarchOf2024());
    ASSERT_TRUE(march);
    TreeView_SelectItem(Calendar(), march);

    // A refused delete is still recorded as a call, and the month stays, so 2024 keeps both of its
    // months.
    m_commander.agree = false;
    SendMessageW(m_pane.Handle(), WM_CLEAR_PERIOD_HISTORY, 0, 0);
    EXPECT_EQ(tree_items::Children(Calendar(), Find(Calendar(), {L"2024"})).size(), 2u) << "nothing deleted keeps it";

    m_commander.agree = true;
    SendMessageW(m_pane.Handle(), WM_CLEAR_PERIOD_HISTORY, 0, 0);
    ASSERT_EQ(m_commander.calls.size(), 2u);
    EXPECT_EQ(m_commander.calls[1].ids, std::vector<int>{10});
    ASSERT_TRUE(m_commander.calls[1].period);
    // The bounds are 2674800 seconds apart: 31 days of 86400 seconds less the hour lost when
    // summer time begins.
    EXPECT_EQ(m_commander.calls[1].period->start, 1709247600);  // 1 March local
    EXPECT_EQ(m_commander.calls[1].period->end, 1711922400);    // 1 April local (summer time)
    EXPECT_EQ(m_commander.calls[1].question,
              L"All messages from selected time period will be deleted from Kelvarin database.");
    // Without a refill, the pane removes the month through its handle, which leaves 2024 with one
    // month.
    EXPECT_EQ(tree_items::Children(Calendar(), Find(Calendar(), {L"2024"})).size(), 1u);
    EXPECT_EQ(m_history.Value(L"select count(*) from Messages where conv_id = 10 and isdeleted is null"), L"43")
        << "April's messages stay";
}

// The window reloads after a delete, which empties the calendar and fills
// it again from the store: clearing one day of a month that has other days
// leaves every other year, month and day in the tree. (Here the tree control
// gives the new 8 April the handle the cleared 9 April had.)
TEST_F(NestedWindowTest, ClearingADayOfARefilledCalendarKeepsEveryOtherPeriod) {
    // This mirrors the window's reload after a delete: the calendar is emptied, filled again from
    // the store and opened fully.
    auto refill = [&] {
        m_pane.CalendarTree().Clear();
        ShowCalendar({10});
        OpenEveryPeriod(TreeView_GetRoot(Calendar()));
    };
    refill();
    const std::vector<std::wstring> day = {L"2024", MonthOf2024(4), L"9"};
    std::vector<std::vector<std::wstring>> expected = Periods();
    const auto cleared = std::find(expected.begin(), expected.end(), day);
    ASSERT_NE(cleared, expected.end()) << testing::PrintToString(expected);
    expected.erase(cleared);
    // Eighteen periods minus the cleared day leaves 17.
    ASSERT_EQ(expected.size(), 17u) << "2024, April and 10 of its days, March and 4 of its days";

    TreeView_SelectItem(Calendar(), Find(Calendar(), day));
    // The refill inside DeleteChats changes the refill count, so the pane must not remove the
    // reused handle.
    m_commander.afterDelete = refill;
    SendMessageW(m_pane.Handle(), WM_CLEAR_PERIOD_HISTORY, 0, 0);
    ASSERT_EQ(m_commander.calls.size(), 1u);
    EXPECT_EQ(m_history.Value(L"select count(*) from Messages where conv_id = 10 and isdeleted is null"), L"54")
        << "the 9th's four messages went";
    // Every other year, month and day survives the clear, in the same order.
    EXPECT_EQ(Periods(), expected);
}

TEST_F(NestedWindowTest, ClearingAContactAsksForItsConversationsWithoutAPeriod) {
    TreeView_Expand(Users(), Find(Users(), {L"Friends"}), TVE_EXPAND);
    // The picker chooses Clear history from the context menu. Its modal loop is why the test pumps
    // messages until the commander is called.
    winui::testing::PopupMenuPicker picker(UserListTreeView::kClearHistory);
    treetest::RightClickItem(Users(), Find(Users(), {L"Friends", L"Bob O'Brien"}));
    ASSERT_TRUE(winui::testing::PumpUntil([&] { return !m_commander.calls.empty(); }, 5000));
    // Bob's conversation is looked up by his stored name. Without a period, its whole conversation
    // row goes.
    EXPECT_EQ(m_commander.calls[0].ids, std::vector<int>{11});
    EXPECT_FALSE(m_commander.calls[0].period);
    EXPECT_EQ(m_commander.calls[0].question,
              L"All messages from selected Contacs/Groups will be deleted from Kelvarin database.");
    EXPECT_EQ(m_history.Value(L"select count(*) from Conversations where skype_id = 11"), L"0");
}

// A clear the history cannot take changes no tree: the calendar keeps the
// month, the users tree its contact, the bookmarks tree its bookmark.
TEST_F(NestedWindowTest, AClearThatIsNotWrittenKeepsTheTreesAndTheCalendar) {
    ShowCalendar({10});
    const std::vector<std::wstring> march = MarchOf2024();
    TreeView_Expand(Users(), Find(Users(), {L"Friends"}), TVE_EXPAND);
    HWND bookmarks = m_pane.BookmarksTree().Handle();
    const std::wstring users = treetest::DescribeTree(Users());
    const std::wstring calendar = treetest::DescribeTree(Calendar());
    const std::wstring bookmarked = treetest::DescribeTree(bookmarks);
    ASSERT_NE(bookmarked.find(L"first bookmark"), std::wstring::npos);
    // Each way of making the store unwritable must give one notice per clear and leave all three
    // trees as they were described beforehand.
    for (const UnwritableCase& c : kUnwritableCases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeMessageBoxes boxes;
        UnwritableHistory unwritable(m_history, c.how);
        const std::size_t before = boxes.Calls().size();
        ASSERT_TRUE(Find(Calendar(), march));
        TreeView_SelectItem(Calendar(), Find(Calendar(), march));
        SendMessageW(m_pane.Handle(), WM_CLEAR_PERIOD_HISTORY, 0, 0);
        EXPECT_EQ(boxes.Calls().size(), before + 1) << "one notice for the period";
        treetest::ClickItem(Users(), Find(Users(), {L"Friends", L"Alice"}));
        SendMessageW(m_pane.Handle(), WM_CLEAR_USER_HISTORY, 0, 0);
        EXPECT_EQ(boxes.Calls().size(), before + 2) << "one notice for the contact";
        EXPECT_EQ(treetest::DescribeTree(Calendar()), calendar);
        EXPECT_EQ(treetest::DescribeTree(Users()), users);
        EXPECT_EQ(treetest::DescribeTree(bookmarks), bookmarked);
    }
    // The message and bookmark counts show that neither clear reached the store.
    EXPECT_EQ(m_history.Value(L"select count(*) from Messages where isdeleted is null"), L"110");
    EXPECT_EQ(m_history.Value(L"select count(*) from Bookmarks"), L"1");
}

TEST_F(NestedWindowTest, ExportingAPeriodGivesItsCalendarBounds) {
    ShowCalendar({11});
    HTREEITEM year = Find(Calendar(), {L"2024"});
    TreeView_SelectItem(Calendar(), year);
    SendMessageW(m_pane.Handle(), WM_EXPORT_PERIOD, 0, 0);
    HTREEITEM january = TreeView_GetNextSibling(Calendar(), TreeView_GetChild(Calendar(), year));
    ASSERT_TRUE(january);
    TreeView_SelectItem(Calendar(), january);
    SendMessageW(m_pane.Handle(), WM_EXPORT_PERIOD, 0, 0);
    ASSERT_EQ(m_exports.size(), 2u);
    EXPECT_EQ(m_exports[0].start, 1704063600);  // 1 January 2024
    // The year spans 31622400 seconds, that is 366 days, and its kind is 0.
    EXPECT_EQ(m_exports[0].end, 1735686000);    // 1 January 2025
    EXPECT_EQ(m_exports[0].kind, 0);
    EXPECT_EQ(m_exports[0].ids, std::vector<int>{11});
    EXPECT_EQ(m_exports[1].start, 1704063600);
    // January spans 2678400 seconds, that is 31 days, and its kind is 1.
    EXPECT_EQ(m_exports[1].end, 1706742000);  // 1 February
    EXPECT_EQ(m_exports[1].kind, 1);

    // A conversation item added for a new message exports that conversation only.
    ShowCalendar({10, 11, 12});
    // The newest month comes first, so the year's first child is the month of the inserted
    // message.
    HTREEITEM july = TreeView_GetChild(Calendar(), Find(Calendar(), {L"2024"}));
    HTREEITEM day = TreeView_GetChild(Calendar(), july);
    m_history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, type) "
                      L"values ('late', 10, 2, 1101, 1720692000, 61)");
    // The item added for the message is a conversation item (level 3) under its day. Its export
    // carries the day kind and only conversation 10, not all three shown conversations.
    auto added = static_cast<HTREEITEM>(m_pane.CalendarTree().AddDate(1720692000, 10, {10, 11, 12}, day, 3));
    ASSERT_TRUE(added);
    TreeView_SelectItem(Calendar(), added);
    SendMessageW(m_pane.Handle(), WM_EXPORT_PERIOD, 0, 0);
    ASSERT_EQ(m_exports.size(), 3u);
    EXPECT_EQ(m_exports[2].ids, std::vector<int>{10});
    EXPECT_EQ(m_exports[2].kind, 2);
}

TEST_F(NestedWindowTest, StoredStateAndOpenGroupsComeBack) {
    testsupport::MemoryIniFile settings;
    // Mask 5 sets bits 0 and 2 of the collapsed state, and Load must report it back unchanged.
    settings.values[{L"NestedWindowParam", L"PanesState"}] = L"5";
    settings.values[{L"UserListParam", L"ExpandedGroups"}] = L"Friends!Recent";
    m_pane.Load(settings);
    EXPECT_EQ(m_pane.CollapsedMask(), 5);
    EXPECT_TRUE(TreeView_GetItemState(Users(), Find(Users(), {L"Friends"}), TVIS_EXPANDED) & TVIS_EXPANDED);
    // Only "Friends" is opened from the stored groups; "Recent Users" stays closed.
    EXPECT_FALSE(TreeView_GetItemState(Users(), Find(Users(), {L"Recent Users"}), TVIS_EXPANDED) & TVIS_EXPANDED);

    testsupport::MemoryIniFile saved;
    m_pane.Save(saved);
    EXPECT_EQ((saved.values[{L"NestedWindowParam", L"PanesState"}]), L"5");
    // Saving writes back the same mask and only the groups that are open.
    EXPECT_EQ((saved.values[{L"UserListParam", L"ExpandedGroups"}]), L"Friends!");
}

}  // namespace

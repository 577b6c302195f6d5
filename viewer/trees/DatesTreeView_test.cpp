// The calendar tree on the populated history (see PopulatedHistory.h) in
// Central European time, with a hidden parent standing in for the left pane.
#include "DatesTreeView.h"

#include <gtest/gtest.h>
#include <windowsx.h>

#include <functional>
#include <stdexcept>
#include <thread>

#include "CalendarStatements.h"
#include "DateFormatter.h"
#include "PopulatedHistory.h"
#include "StoreTestSupport.h"
#include "TreeItems.h"
#include "TreeViewControl.h"
#include "TreeWindowTesting.h"
#include "UiTesting.h"
#include "WindowMessages.h"

using namespace wm;

namespace {

using namespace statementstest;
using treetest::FindChild;
using Ids = std::vector<int>;

// tm_year 124 is 2024. Formats with the tree's formatter and %B, so the expected texts match in
// any locale. The month is 0-based.
std::wstring MonthName(int month) {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = month;
    t.tm_mday = 1;
    return UserDateFormatter().Format(t, L"%B");
}

class CalendarTreeTest : public testing::Test {
protected:
    // Skips outside Berlin time, as the expected days and times depend on it. The tree is a child
    // of the recording parent, which also receives its notifications.
    void SetUp() override {
        UseWindowsTimeZone();
        if (!IsBerlinTimeZone()) GTEST_SKIP() << "needs KELVARIN_WINE_TZ=Europe/Berlin";
        RECT rect{0, 0, 300, 600};
        ASSERT_TRUE(m_tree.Create(m_parent.Handle(), rect));
        m_tree.Init();
        m_tree.SetNotifyWindow(m_parent.Handle());
        m_tree.SetClearHistoryWindow(m_parent.Handle());
        // Does what the left pane does with the forwarded click: hit-tests it in the tree, so
        // clicks publish as they would in the viewer.
        m_parent.onRechange = [this](WPARAM previous, LPARAM at) {
            m_tree.RechangeDate(reinterpret_cast<HTREEITEM>(previous), GET_X_LPARAM(at), GET_Y_LPARAM(at));
            return LRESULT{1};
        };
        // Every publish is recorded in m_subscriber.
        m_tree.Subscribe(&m_subscriber);
    }

    // Feeds the tree as the viewer does: the store's years for these ids, then Fill.
    void Show(const Ids& ids) {
        std::vector<std::tm> years;
        SelectMessageYears(ids, years);
        m_tree.Fill(years, ids);
    }
    HWND Tree() const { return m_tree.Handle(); }
    winui::TreeViewControl Control() const { return winui::TreeViewControl(Tree()); }
    HTREEITEM Root(const std::wstring& year) const { return FindChild(Tree(), nullptr, year); }
    HTREEITEM Month(const std::wstring& year, int month) const { return FindChild(Tree(), Root(year), MonthName(month)); }
    std::vector<std::wstring> Texts(HTREEITEM parent) const {
        std::vector<std::wstring> texts;
        for (HTREEITEM item : tree_items::Children(Tree(), parent)) texts.push_back(Control().ItemText(item));
        return texts;
    }
    // The same test as ChildrenUnread: a first child without data.
    bool Unread(HTREEITEM item) const {
        HTREEITEM child = TreeView_GetChild(Tree(), item);
        return child && !m_tree.ItemData(child);
    }

    OpenedHistory m_history;
    treetest::RecordingParent m_parent;
    treetest::RecordingSubscriber m_subscriber;
    // Members are destroyed in reverse order, so the tree goes before the parent window and the
    // opened history.
    DatesTreeView m_tree;
};

TEST_F(CalendarTreeTest, OneConversationOpensOntoItsNewestDay) {
    Show({10});
    EXPECT_EQ(Texts(nullptr), std::vector<std::wstring>{L"2024"});
    // Months come newest first: April, then March.
    EXPECT_EQ(Texts(Root(L"2024")), (std::vector<std::wstring>{MonthName(3), MonthName(2)}));
    const std::vector<std::wstring> aprilDays = Texts(Month(L"2024", 3));
    ASSERT_EQ(aprilDays.size(), 11u);
    EXPECT_EQ(aprilDays.front(), L"11");
    EXPECT_EQ(aprilDays.back(), L"1");
    HTREEITEM newestDay = TreeView_GetChild(Tree(), Month(L"2024", 3));
    // With one conversation shown, days get no placeholder, so the newest day has no children.
    EXPECT_EQ(TreeView_GetChild(Tree(), newestDay), nullptr) << "one conversation: days do not open";
    EXPECT_TRUE(TreeView_GetItemState(Tree(), Month(L"2024", 3), TVIS_EXPANDED) & TVIS_EXPANDED);
    // ExpandFirstPath read only the newest path; March still holds its placeholder.
    EXPECT_TRUE(Unread(Month(L"2024", 2))) << "March is read only when opened";

    const CalendarItem* april = m_tree.ItemData(Month(L"2024", 3));
    ASSERT_NE(april, nullptr);
    EXPECT_EQ(april->level, kCalendarMonth);
    // A month item stores the 1st of its month.
    EXPECT_EQ(april->date.tm_mday, 1);
    EXPECT_EQ(april->conversationIds, Ids{10});
}

TEST_F(CalendarTreeTest, TheSameConversationsKeepTheTreeAndOthersRebuildIt) {
    Show({10});
    HTREEITEM march = Month(L"2024", 2);
    m_tree.BuildChildren(march);
    TreeView_SelectItem(Tree(), march);
    // The same ids return early from Fill, so handles, the caret and the built March survive.
    Show({10});
    EXPECT_EQ(Month(L"2024", 2), march);
    EXPECT_EQ(Control().Caret(), march);
    EXPECT_FALSE(Unread(march));

    // Other ids clear the tree and fill it anew.
    Show({11});
    EXPECT_EQ(Texts(Root(L"2024")), (std::vector<std::wstring>{MonthName(1), MonthName(0)}));
    EXPECT_EQ(m_tree.ShownIds(), Ids{11});
}

TEST_F(CalendarTreeTest, SeveralConversationsListWhoSpokeOnADay) {
    Show({10, 11, 12});
    HTREEITEM july = Month(L"2024", 6);
    ASSERT_TRUE(july);
    // With several conversations, days open onto the conversations that spoke on them.
    HTREEITEM newestDay = TreeView_GetChild(Tree(), july);
    EXPECT_EQ(Control().ItemText(newestDay), L"11");
    EXPECT_EQ(Texts(newestDay), std::vector<std::wstring>{L"Art d'Eco"});
    const CalendarItem* conversation = m_tree.ItemData(TreeView_GetChild(Tree(), newestDay));
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(conversation->level, kCalendarConversation);
    // A conversation item lists only its own id, not all the shown ones.
    EXPECT_EQ(conversation->conversationIds, Ids{12});
    HTREEITEM olderDay = TreeView_GetNextSibling(Tree(), newestDay);
    EXPECT_TRUE(Unread(olderDay)) << "days open onto their conversations when several are shown";
}

TEST_F(CalendarTreeTest, AClickPublishesTheFirstMessageOfThePeriodOnce) {
    Show({10, 11, 12});
    HTREEITEM july = Month(L"2024", 6);
    // The first click selects July and publishes every shown id with July's first message time.
    treetest::ClickItem(Tree(), july);
    ASSERT_EQ(m_subscriber.conversations.size(), 1u);
    EXPECT_EQ(m_subscriber.conversations[0].ids, (Ids{10, 11, 12}));
    EXPECT_EQ(m_subscriber.conversations[0].time, kGroupStart);
    EXPECT_EQ(Control().Caret(), july);

    // The second click hits the selected item, so RechangeDate returns without publishing.
    treetest::ClickItem(Tree(), july);
    EXPECT_EQ(m_subscriber.conversations.size(), 1u) << "the selected item again publishes nothing";

    // 2 July starts at local midnight: its first message is the 00:30 one.
    HTREEITEM second = FindChild(Tree(), july, L"2");
    ASSERT_TRUE(second);
    treetest::ClickItem(Tree(), second);
    ASSERT_EQ(m_subscriber.conversations.size(), 2u);
    EXPECT_EQ(m_subscriber.conversations[1].time, kGroupStart + kHour);
}

TEST_F(CalendarTreeTest, KeysShowTheSelectedPeriod) {
    Show({10});
    // VK_DOWN from the year moves the caret to April, its first child.
    TreeView_SelectItem(Tree(), Root(L"2024"));
    SendMessageW(Tree(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Control().Caret(), Month(L"2024", 3));
    ASSERT_EQ(m_subscriber.conversations.size(), 1u);
    EXPECT_EQ(m_subscriber.conversations[0].time, kAliceStart + 4 * kDay) << "April's first message";

    // Enter publishes the same period again.
    SendMessageW(Tree(), WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_EQ(m_subscriber.conversations.size(), 2u) << "Enter shows it again";
    EXPECT_EQ(m_subscriber.conversations[1].time, kAliceStart + 4 * kDay);
}

TEST_F(CalendarTreeTest, NewMessagesFindTheirItemsAndNeverDuplicateUnreadOnes) {
    Show({10});
    const std::int64_t lastAlice = kAliceStart + 58 * 6 * kHour;  // 1059, 11 April
    // Levels 0, 1 and 2 are passed as plain ints. Each call finds the item already there.
    HTREEITEM year = static_cast<HTREEITEM>(m_tree.AddDate(lastAlice, 10, {10}, nullptr, 0));
    EXPECT_EQ(year, Root(L"2024"));
    HTREEITEM month = static_cast<HTREEITEM>(m_tree.AddDate(lastAlice, 10, {10}, year, 1));
    EXPECT_EQ(month, Month(L"2024", 3));
    HTREEITEM day = static_cast<HTREEITEM>(m_tree.AddDate(lastAlice, 10, {10}, month, 2));
    EXPECT_EQ(Control().ItemText(day), L"11");
    // No day was added; April still has 11 days.
    EXPECT_EQ(Texts(month).size(), 11u);

    // March was never read: nothing is added below it, the store brings its days.
    HTREEITEM march = Month(L"2024", 2);
    // Null because March's children are unread; once read, they come from the store.
    EXPECT_EQ(m_tree.AddDate(kAliceStart, 10, {10}, march, 2), nullptr);
    m_tree.BuildChildren(march);
    EXPECT_EQ(Texts(march), (std::vector<std::wstring>{L"31", L"30", L"29", L"28"}));

    // A month the tree does not show yet takes its place newest first, as a
    // fill shows it, with its period's start.
    const std::int64_t mayFifth = 1714903200;  // 2024-05-05 12:00 local
    HTREEITEM may = static_cast<HTREEITEM>(m_tree.AddDate(mayFifth, 10, {10}, year, 1));
    EXPECT_EQ(Texts(year), (std::vector<std::wstring>{MonthName(4), MonthName(3), MonthName(2)}));
    const CalendarItem* mayData = m_tree.ItemData(may);
    ASSERT_NE(mayData, nullptr);
    // The new month stores its period start, not the message's noon.
    EXPECT_EQ(mayData->date.tm_mday, 1);
    EXPECT_EQ(mayData->date.tm_hour, 0);
    EXPECT_EQ(mayData->conversationIds, Ids{10});
}

TEST_F(CalendarTreeTest, NewYearsMonthsAndDaysTakeTheirPlaceNewestFirst) {
    Show({10});
    m_tree.BuildChildren(Month(L"2024", 2));
    const std::vector<std::wstring> aprilDays = Texts(Month(L"2024", 3));
    ASSERT_EQ(aprilDays.front(), L"11");
    struct Case {
        const char* what;
        std::int64_t time;  // local noon
        int level;
        std::function<HTREEITEM()> parent;
        std::function<std::vector<std::wstring>()> expected;
    };
    // Cases run in order, and each expects the items added by the cases before it, such as 2025
    // above 2023.
    const Case cases[] = {
        {"a newer year", 1736938800 /* 2025-01-15 */, 0, [] { return HTREEITEM{}; },
         [] { return std::vector<std::wstring>{L"2025", L"2024"}; }},
        {"an older year", 1689418800 /* 2023-07-15 */, 0, [] { return HTREEITEM{}; },
         [] { return std::vector<std::wstring>{L"2025", L"2024", L"2023"}; }},
        {"a newer month", 1718445600 /* 2024-06-15 */, 1, [this] { return Root(L"2024"); },
         [] { return std::vector<std::wstring>{MonthName(5), MonthName(3), MonthName(2)}; }},
        {"a month between", 1715767200 /* 2024-05-15 */, 1, [this] { return Root(L"2024"); },
         [] { return std::vector<std::wstring>{MonthName(5), MonthName(4), MonthName(3), MonthName(2)}; }},
        {"a newer day", 1713607200 /* 2024-04-20 */, 2, [this] { return Month(L"2024", 3); },
         [&aprilDays] {
             std::vector<std::wstring> days{L"20"};
             days.insert(days.end(), aprilDays.begin(), aprilDays.end());
             return days;
         }},
        {"an older day", 1710500400 /* 2024-03-15 */, 2, [this] { return Month(L"2024", 2); },
         [] { return std::vector<std::wstring>{L"31", L"30", L"29", L"28", L"15"}; }},
    };
    for (const Case& c : cases) {
        HTREEITEM parent = c.parent();
        HTREEITEM added = static_cast<HTREEITEM>(m_tree.AddDate(c.time, 10, {10}, parent, c.level));
        ASSERT_TRUE(added) << c.what;
        EXPECT_EQ(TreeView_GetParent(Tree(), added), parent) << c.what;
        EXPECT_EQ(Texts(parent), c.expected()) << c.what;
    }
}

TEST_F(CalendarTreeTest, ANewConversationOfADayCarriesItsOwnId) {
    // Bob also spoke on 11 July, after the tree was filled.
    Show({10, 11, 12});
    const std::int64_t bobInJuly = 1720692000;  // 2024-07-11 12:00 local
    // Adds a message to the store so that AddDate's query of the day can find this conversation.
    m_history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, type) "
                      L"values ('late', 11, 3, 2101, 1720692000, 61)");
    HTREEITEM day = FindChild(Tree(), Month(L"2024", 6), L"11");
    HTREEITEM bob = static_cast<HTREEITEM>(m_tree.AddDate(bobInJuly, 11, {10, 11, 12}, day, 3));
    ASSERT_TRUE(bob);
    EXPECT_EQ(Control().ItemText(bob), L"Bob O'Brien");
    EXPECT_EQ(m_tree.ItemData(bob)->conversationIds, Ids{11});
    // The second call finds the item by its id and adds nothing.
    EXPECT_EQ(m_tree.AddDate(bobInJuly, 11, {10, 11, 12}, day, 3), bob) << "found by id the second time";
    EXPECT_EQ(Texts(day).size(), 2u);
}

TEST_F(CalendarTreeTest, APickedBookmarkSelectsItsDayOnlyOnceItIsBuilt) {
    Show({10});
    TreeView_SelectItem(Tree(), nullptr);
    // March is unread, so FindDateItem finds no day and the caret stays empty.
    m_tree.OnSelectItem(1005);  // 29 March, not read yet
    EXPECT_EQ(Control().Caret(), nullptr);
    m_tree.BuildChildren(Month(L"2024", 2));
    m_tree.OnSelectItem(1005);
    EXPECT_EQ(Control().Caret(), FindChild(Tree(), Month(L"2024", 2), L"29"));
}

TEST_F(CalendarTreeTest, TheContextMenuClearsExportsAndExpands) {
    Show({10});
    {
        winui::testing::PopupMenuPicker picker(DatesTreeView::kClearHistory);
        TreeView_SelectItem(Tree(), nullptr);
        treetest::RightClickItem(Tree(), Root(L"2024"));
        // With no selected item, OnContextMenu returns before showing a menu.
        EXPECT_TRUE(picker.Shown().empty()) << "no menu without a selected item";
    }
    TreeView_SelectItem(Tree(), Root(L"2024"));
    const UINT commands[] = {DatesTreeView::kClearHistory, DatesTreeView::kExportCsv, DatesTreeView::kExpandAll};
    // Each pick shows the menu once and answers with one command.
    for (UINT command : commands) {
        winui::testing::PopupMenuPicker picker(command);
        treetest::RightClickItem(Tree(), Root(L"2024"));
        EXPECT_EQ(picker.Shown().size(), 1u) << command;
    }
    // The chosen command arrives as a posted WM_COMMAND, as from a real menu.
    EXPECT_TRUE(winui::testing::PumpUntil([&] { return !Unread(Month(L"2024", 2)); }, 5000))
        << "Expand All read March";
    EXPECT_EQ(m_parent.Received(WM_CLEAR_PERIOD_HISTORY).size(), 1u);
    EXPECT_EQ(m_parent.Received(WM_EXPORT_PERIOD).size(), 1u);
    EXPECT_TRUE(TreeView_GetItemState(Tree(), Month(L"2024", 2), TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(CalendarTreeTest, RemovingAnItemTakesAncestorsItLeavesEmpty) {
    Show({10});
    HTREEITEM april = Month(L"2024", 3);
    // Deleting April's newest day leaves its siblings, so the walk stops there.
    m_tree.RemoveItem(TreeView_GetChild(Tree(), april));
    EXPECT_EQ(Texts(april).size(), 10u);
    // March had a sibling, so the year stays with April alone.
    m_tree.RemoveItem(Month(L"2024", 2));
    EXPECT_EQ(Texts(Root(L"2024")).size(), 1u);
    m_tree.RemoveItem(april);
    // April was the year's only month, so the year goes with it.
    EXPECT_EQ(TreeView_GetCount(Tree()), 0u) << "the year went with its last month";
    EXPECT_EQ(m_tree.ShownIds(), Ids{});
}

// The tree was created on the test thread, so a call from another thread throws before it touches
// the window or the map.
TEST_F(CalendarTreeTest, CallsFromAnotherThreadFailLoudly) {
    bool threw = false;
    std::thread other([&] {
        try {
            m_tree.Fill({}, {1});
        } catch (const std::logic_error&) {
            threw = true;
        }
    });
    other.join();
    EXPECT_TRUE(threw);
}

}  // namespace

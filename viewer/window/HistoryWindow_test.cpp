// The history window on the populated history, with its real left pane, a
// settings file in memory and recording services, on the test's thread.
#include "HistoryWindow.h"

#include <gtest/gtest.h>

#include "HistoryWindowTestWorld.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <memory>
#include <optional>
#include <set>

#include "AllowHistoryFlags.h"
#include "CacheNames.h"
#include "CNestedWindow.h"
#include "CsvExporter.h"
#include "DialogDismisser.h"
#include "FakeMessenger.h"
#include "GridReportTesting.h"
#include "HistoryCache.h"
#include "DateFormatter.h"
#include "MemoryIniFile.h"
#include "MessageLookups.h"
#include "PopulatedHistory.h"
#include "Seams.h"
#include "SkypeInfo.h"
#include "StopSyncEventName.h"
#include "StoreTestSupport.h"
#include "TreeWindowTesting.h"
#include "UiTesting.h"
#include "ViewerWindowResources.h"
#include "WindowMessages.h"

namespace {

using namespace statementstest;
using namespace fakemessenger;
using grid_report::testing::AskGridReport;
using grid_report::testing::MessageIds;
using winui::testing::DialogDismisser;
using winui::testing::PumpUntil;

// Sends SB_GETTEXTW with part index 0 into a zero-filled buffer of 128 characters, so a status bar
// whose first part is empty comes back as an empty string.
std::wstring StatusText(HWND statusBar) {
    wchar_t text[128] = {};
    SendMessageW(statusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    return text;
}

// Each test gets a fresh HistoryWindowTestWorld; the reference members below alias its parts. They
// are bound after m_world because members are initialised in declaration order, so m_world must
// stay declared first.
class HistoryWindowTest : public testing::Test {
protected:
    // Destroys the window while the world's settings file, cache and services still exist, so its
    // close can still write settings. After a test's own Close, m_window is null and nothing
    // happens here.
    void TearDown() override {
        if (m_window) m_window->Destroy();
        m_window.reset();
    }

    // Opens the window as its thread does, showing these conversations.
    void Open(const std::vector<std::wstring>& identities, const RECT* rect = nullptr) {
        // Any window left from an earlier Open is destroyed first, so one test can open, close and
        // reopen. The settings its close writes are what the next window reads.
        if (m_window) m_window->Destroy();
        // The settings come through a callback, so the window reads m_world.Settings() when it
        // calls it, not once here.
        m_window = std::make_unique<CHistoryWindow>(m_start, nullptr, [this] { return m_world.Settings(); });
        // Users and the cache are handed over before the native window exists. Creation,
        // initialisation and the selection of the users follow in that order.
        for (const std::wstring& identity : identities) m_window->AddUser(identity);
        m_window->SetCache(&m_cache);
        // The default place is 800 by 600 at (50, 40), used when no rect is given.
        RECT place{50, 40, 850, 640};
        ASSERT_TRUE(m_window->CreateHistoryWindow(rect ? rect : &place));
        m_window->InitHistoryWindow();
        // The second argument is true only when no identities were passed.
        m_window->SelectUsers(identities, identities.empty());
        // The window is shown without activation, and UpdateWindow paints it at once so drawing
        // state is there before the test acts.
        ShowWindow(m_window->Handle(), SW_SHOWNOACTIVATE);
        UpdateWindow(m_window->Handle());
    }
    void Close() {
        m_window->Destroy();
        m_window.reset();
    }
    // Sends a command with lParam 0, as a menu or accelerator would, and returns the window
    // procedure's answer.
    LRESULT Command(UINT id) { return SendMessageW(m_window->Handle(), WM_COMMAND, id, 0); }
    // Reads back what the window wrote to the HistoryWindowParams section of the in-memory
    // settings file.
    std::wstring Ini(const wchar_t* key) { return m_ini.Value(L"HistoryWindowParams", key); }
    bool Shown(HWND window) { return IsWindowVisible(window) != FALSE; }

    HistoryWindowTestWorld m_world;
    OpenedHistory& m_history = m_world.history;
    SkypeInfo& m_names = m_world.names;
    HistoryCache& m_cache = m_world.cache;
    testsupport::MemoryIniFile& m_ini = m_world.ini;
    HistoryWindowStart& m_start = m_world.start;
    std::unique_ptr<CHistoryWindow> m_window;
};

TEST_F(HistoryWindowTest, BuildsItsPartsAndCountsTheRowsInTheStatusBar) {
    Open({L"alice"});
    // Rows arrive through pumped messages, so the test pumps for up to 5000 ms until the grid has
    // at least one row.
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().RowCount() > 0; }, 5000));
    EXPECT_EQ(m_window->Users(), std::vector<std::wstring>{L"alice"});
    // The status bar's first part reads "<row count> items in history, ", with the trailing comma
    // and space.
    EXPECT_EQ(StatusText(m_window->StatusBarWindow()),
              std::to_wstring(m_window->Grid().RowCount()) + L" items in history, ");
    EXPECT_FALSE(Shown(m_window->ProgressBarWindow())) << "shown only while loading";
    // The pane container's caption is "GridPane " with a trailing space.
    EXPECT_EQ(winui::WindowText(m_window->PaneContainerWindow()), L"GridPane ");
    // Layout: the vertical splitter holds the left pane and the horizontal splitter, and the
    // horizontal splitter's first pane is the message grid.
    EXPECT_EQ(m_window->VerticalSplitter().Pane(0), m_window->LeftPane().Handle());
    EXPECT_EQ(m_window->VerticalSplitter().Pane(1), m_window->HorizontalSplitter().Handle());
    EXPECT_EQ(m_window->HorizontalSplitter().Pane(0), m_window->Grid().Handle());
    EXPECT_FALSE(m_window->HorizontalSplitter().Interactive());
    EXPECT_EQ(m_window->VerticalSplitter().MinPane(), 157);
    // There are two rebar bands, one per toolbar, and each toolbar has three buttons.
    EXPECT_EQ(SendMessageW(m_window->ReBar(), RB_GETBANDCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(m_window->ToolBar(0), TB_BUTTONCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(m_window->ToolBar(1), TB_BUTTONCOUNT, 0, 0), 3);
    EXPECT_TRUE(SendMessageW(m_window->ToolBar(0), TB_ISBUTTONCHECKED, ID_LEFT_PANE, 0)) << "the left pane is shown";

    // The progress bar follows the status bar's size.
    SetWindowPos(m_window->Handle(), nullptr, 0, 0, 700, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // After the resize, the progress bar is expected 130 pixels in from the status bar's right
    // edge and 100 pixels wide. For a status bar 700 wide, it spans x 570 to 670, ending 30 before
    // the edge.
    RECT status{}, bar{};
    GetClientRect(m_window->StatusBarWindow(), &status);
    GetWindowRect(m_window->ProgressBarWindow(), &bar);
    // A RECT's two corners are read as two POINTs, so this maps the bar's screen rect into the
    // status bar's client coordinates.
    MapWindowPoints(nullptr, m_window->StatusBarWindow(), reinterpret_cast<POINT*>(&bar), 2);
    EXPECT_EQ(bar.left, status.right - 130);
    EXPECT_EQ(bar.right - bar.left, 100);
}

TEST_F(HistoryWindowTest, CannotBeMadeSmallerThan400By500) {
    Open({L"alice"});
    // A 120 by 90 request is clamped: the window keeps at least 400 in width and 500 in height.
    SetWindowPos(m_window->Handle(), nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rect{};
    GetWindowRect(m_window->Handle(), &rect);
    EXPECT_GE(rect.right - rect.left, 400);
    EXPECT_GE(rect.bottom - rect.top, 500);
}

TEST_F(HistoryWindowTest, TheLowerPaneOpenAtCloseOpensAgain) {
    // Each case opens one lower pane, or none, before closing, and names the StateBottomPane value
    // the close should save.
    struct Case {
        UINT command;  // 0: none
        const wchar_t* saved;
    };
    // Filter saves "2", search saves "1", and no pane saves "0".
    for (const Case& c : {Case{ID_FILTER_PANE, L"2"}, Case{ID_SEARCH_PANE, L"1"}, Case{0, L"0"}}) {
        SCOPED_TRACE(c.saved);
        // Resetting to "0" before each Open makes every case start without a lower pane, whatever
        // the previous case saved.
        m_ini.WriteString(L"HistoryWindowParams", L"StateBottomPane", L"0");
        Open({L"alice"});
        if (c.command) Command(c.command);
        Close();
        EXPECT_EQ(Ini(L"StateBottomPane"), c.saved);

        // The reopened window reads StateBottomPane back. Only the saved pane is visible, and the
        // filter button is checked only for the filter case.
        Open({L"alice"});
        EXPECT_EQ(Shown(m_window->Filter().Handle()), c.command == ID_FILTER_PANE);
        EXPECT_EQ(Shown(m_window->Find().Handle()), c.command == ID_SEARCH_PANE);
        EXPECT_EQ(m_window->UiState().IsChecked(ID_FILTER_PANE), c.command == ID_FILTER_PANE);
        Close();
    }
}

TEST_F(HistoryWindowTest, SwitchingFromFilterToSearchReloadsWithoutTheFilter) {
    Open({L"bob"});
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().RowCount() > 0; }, 5000));
    // The unfiltered row count, which the switch to search must bring back.
    const std::size_t all = m_window->Grid().RowCount();
    Command(ID_FILTER_PANE);
    HWND edit = GetDlgItem(m_window->Filter().Handle(), IDC_PANE_EDIT);
    // Text that matches no message, so a working filter leaves zero rows.
    SetWindowTextW(edit, L"zzz-no-such-text");
    // The filter is applied by sending WM_FILTER_MESSAGES directly rather than waiting for the
    // edit to trigger it.
    SendMessageW(m_window->Handle(), wm::WM_FILTER_MESSAGES, 0, 0);
    EXPECT_TRUE(m_window->Filtering());
    EXPECT_EQ(m_window->Grid().RowCount(), 0u);
    EXPECT_EQ(StatusText(m_window->StatusBarWindow()), L"0 items in history, ");

    // Opening the search pane ends filtering and reloads the whole conversation. The filter pane
    // is hidden and its button unchecked.
    Command(ID_SEARCH_PANE);
    EXPECT_FALSE(m_window->Filtering());
    EXPECT_EQ(m_window->Grid().RowCount(), all);
    EXPECT_TRUE(Shown(m_window->Find().Handle()));
    EXPECT_FALSE(Shown(m_window->Filter().Handle()));
    EXPECT_FALSE(m_window->UiState().IsChecked(ID_FILTER_PANE));
}

TEST_F(HistoryWindowTest, ClosingWhileMinimisedKeepsThePlaceItOpenedAt) {
    // A known stored place. While the window is iconic its window rect is not this place, so the
    // close must save the place it opened at.
    m_ini.WriteString(L"HistoryWindowParams", L"PositionX", L"60");
    m_ini.WriteString(L"HistoryWindowParams", L"PositionY", L"70");
    m_ini.WriteString(L"HistoryWindowParams", L"Width", L"640");
    m_ini.WriteString(L"HistoryWindowParams", L"Height", L"560");
    Open({L"alice"});
    ShowWindow(m_window->Handle(), SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(m_window->Handle()));
    Close();
    EXPECT_EQ(Ini(L"PositionX"), L"60");
    EXPECT_EQ(Ini(L"PositionY"), L"70");
    EXPECT_EQ(Ini(L"Width"), L"640");
    EXPECT_EQ(Ini(L"Height"), L"560");
}

// A stored bar beyond any window would leave the message grid only the
// splitter's minimum: the bar sits where it sits by default, the grid shows
// the rest, and the default is what the close saves.
TEST_F(HistoryWindowTest, AStoredSplitterThatWouldSqueezeTheGridSitsAtItsDefault) {
    // INT_MAX as the stored bar position. The window must not honour it; it uses the default of
    // 210 instead.
    m_ini.WriteString(L"HistoryWindowParams", L"VertSplitterPos", L"2147483647");
    Open({L"alice"});
    const winui::SplitterWindow& vertical = m_window->VerticalSplitter();
    EXPECT_EQ(vertical.Position(), 210);
    RECT client{}, grid{};
    GetClientRect(vertical.Handle(), &client);
    GetWindowRect(m_window->Grid().Handle(), &grid);
    // The grid gets the rest of the splitter's client width. For example, a client 790 wide with a
    // bar 4 thick leaves 790 - 210 - 4 = 576.
    EXPECT_EQ(grid.right - grid.left, client.right - 210 - vertical.Layout().BarThickness());
    Close();
    // What the close saves is the default position, not the stored INT_MAX.
    EXPECT_EQ(Ini(L"VertSplitterPos"), L"210");
}

TEST_F(HistoryWindowTest, TheImportPausesTheMirrorOnlyWhileItRuns) {
    // The process id in the name keeps test processes from sharing one named event.
    const std::wstring name = L"KelvarinStopSincWindowTest" + std::to_wstring(GetCurrentProcessId());
    stop_sync_event::SetNameForTests(name);
    // Manual-reset and created signalled, so the window can reset it for the import and set it
    // again afterwards.
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, name.c_str());
    ASSERT_TRUE(event);
    int imports = 0;
    DWORD during = WAIT_FAILED;
    // The service counts its calls and records the event's state while it runs. WAIT_TIMEOUT means
    // the event was reset at that moment.
    m_start.services.runImport = [&](HWND) {
        ++imports;
        during = WaitForSingleObject(event, 0);
    };
    Open({L"alice"});
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().RowCount() > 0; }, 5000));
    const std::size_t shown = m_window->Grid().RowCount();
    // The message answers 0 when the import ran.
    EXPECT_EQ(SendMessageW(m_window->Handle(), wm::WM_IMPORT_HISTORY, 0, 0), 0);
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(during, static_cast<DWORD>(WAIT_TIMEOUT)) << "reset while the import runs";
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "set again afterwards";
    // The row count is unchanged because the import added nothing, yet the shown conversations are
    // read again.
    EXPECT_EQ(m_window->Grid().RowCount(), shown) << "the shown conversations are read again after the import";

    // An import that throws still lets the mirror go on.
    m_start.services.runImport = [](HWND) { throw std::runtime_error("import failed"); };
    // A fresh window whose import service throws; the event must still end up signalled.
    Open({L"alice"});
    SendMessageW(m_window->Handle(), wm::WM_IMPORT_HISTORY, 0, 0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    CloseHandle(event);

    // Without the event nothing runs.
    m_start.services.runImport = [&](HWND) { ++imports; };
    Open({L"alice"});
    // With the test's handle to the event closed, the message answers 1 and the service is not
    // called, so imports stays at 1.
    EXPECT_EQ(SendMessageW(m_window->Handle(), wm::WM_IMPORT_HISTORY, 0, 0), 1);
    EXPECT_EQ(imports, 1);
    stop_sync_event::SetNameForTests(L"");
}

TEST_F(HistoryWindowTest, GoingToABookmarkOutsideTheCachedPagesLoadsAroundIt) {
    Open({L"bob"});
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().RowCount() > 0; }, 5000));
    // A null tree item answers 1 and loads nothing; message 1005 lies outside the pages loaded at
    // open.
    EXPECT_EQ(SendMessageW(m_window->Handle(), wm::WM_GOTO_BOOKMARK, 0, 0), 1) << "no item";
    EXPECT_EQ(m_window->Grid().FindRowById(1005), nullptr);

    // The left pane is reached through the base type and cast, so these tests rely on it being a
    // CNestedWindow.
    auto& pane = static_cast<CNestedWindow&>(m_window->LeftPane());
    HTREEITEM item = pane.BookmarksTree().ItemOf(1005);
    ASSERT_TRUE(item);
    // With the bookmark's tree item, the grid loads pages around message 1005, makes it current
    // and selected, and the users tree selects the single entry for alice's conversation.
    EXPECT_EQ(SendMessageW(m_window->Handle(), wm::WM_GOTO_BOOKMARK, reinterpret_cast<WPARAM>(item), 0), 1);
    ASSERT_NE(m_window->Grid().CurrentRow(), nullptr);
    EXPECT_EQ(m_window->Grid().CurrentRow()->messageId, 1005);
    EXPECT_TRUE(m_window->Grid().CurrentRow()->selected);
    const std::vector<HTREEITEM> selected = pane.UsersTree().SelectedItems();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(pane.UsersTree().ItemData(selected[0])->name, L"alice");
}

TEST_F(HistoryWindowTest, RebuildingTheUsersKeepsAContactBelowAllContactsAndTheGridsRows) {
    Open({L"alice"});
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().RowCount() > 0; }, 5000));
    auto& pane = static_cast<CNestedWindow&>(m_window->LeftPane());
    HWND users = pane.UsersTree().Handle();
    // Bob is listed under the expanded "All Contacts" node. Clicking him shows only conversation
    // 11.
    TreeView_Expand(users, treetest::FindPath(users, {L"All Contacts"}), TVE_EXPAND);
    HTREEITEM bob = treetest::FindPath(users, {L"All Contacts", L"Bob O'Brien"});
    ASSERT_TRUE(bob) << treetest::DescribeTree(users);
    treetest::ClickItem(users, bob);
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().ShownIds() == std::vector<int>{11}; }, 5000));
    // The selection is kept as (group, identity), so the same contact under another group would
    // not match.
    const std::vector<UserPair> pairs{{L"All Contacts", L"bob"}};
    ASSERT_EQ(pane.SelectedUsers(), pairs);
    const std::size_t rows = m_window->Grid().RowCount();

    // As after Options' OK or a change of the messenger's groups.
    m_window->ReloadUsers();
    EXPECT_EQ(pane.SelectedUsers(), pairs);
    const std::vector<HTREEITEM> selected = pane.UsersTree().SelectedItems();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], treetest::FindPath(users, {L"All Contacts", L"Bob O'Brien"}));
    EXPECT_EQ(m_window->Grid().ShownIds(), std::vector<int>{11});
    EXPECT_EQ(m_window->Grid().RowCount(), rows);
}

// A bookmark deep in a long conversation shows the page up to it between two
// marker rows; opening them, by Enter or by a double click, brings the pages
// beyond until each end of the conversation is reached and its marker goes.
TEST_F(HistoryWindowTest, ABookmarksMarkerRowsPageToBothEndsOfItsConversation) {
    // Carol's conversation (14) grown to 300 messages, one an hour.
    std::wstring sql = L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date) values ";
    // 297 new messages with ids 6001 to 6297, one an hour from a day after Carol's start. With her
    // existing messages this makes the 300 the assertion checks.
    for (int i = 1; i <= 297; ++i)
        sql += std::wstring(i > 1 ? L", " : L"") + L"('line " + std::to_wstring(i) + L"', 14, 4, " +
               std::to_wstring(6000 + i) + L", " + std::to_wstring(kCarolStart + kDay + i * kHour) + L", 0)";
    m_history.Execute(sql);
    std::vector<int> stored;
    // Store order of Carol's live messages by id; the list positions checked below are indices
    // into this vector.
    for (const auto& row : m_history.Rows(L"select skype_id from Messages where conv_id = 14 and isdeleted is null "
                                          L"order by skype_id"))
        stored.push_back(std::stoi(row[0]));
    ASSERT_EQ(stored.size(), 300u);
    // With 300 messages, deep is 179, so indices 180 to 299 are the 120 newer messages.
    const std::size_t deep = stored.size() - 121;  // 120 newer messages after it
    m_history.Execute(L"insert into Bookmarks (message_id, body) values (" + std::to_wstring(stored[deep]) +
                      L", 'deep')");

    Open({L"alice"});
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().RowCount() > 0; }, 5000));
    MessageGrid& grid = m_window->Grid();
    auto& pane = static_cast<CNestedWindow&>(m_window->LeftPane());
    HTREEITEM item = pane.BookmarksTree().ItemOf(stored[deep]);
    ASSERT_TRUE(item);
    SendMessageW(m_window->Handle(), wm::WM_GOTO_BOOKMARK, reinterpret_cast<WPARAM>(item), 0);

    // Each report: markers only at the ends, the messages between a run of
    // the store's without gaps or repeats, the anchor current and in view.
    std::size_t first = 0, last = 0;  // the stored messages shown
    auto check = [&](int current, const char* when) {
        SCOPED_TRACE(when);
        // On a missing report, check records a failure and returns an empty report so the loops
        // below still end.
        const std::optional<grid_report::GridReport> report = AskGridReport(grid.Handle());
        if (!report) {
            ADD_FAILURE() << "the grid gave no report";
            return grid_report::GridReport{};
        }
        // MessageIds keeps the message rows of rowIds. Marker rows carry id 0 and are counted as
        // the difference in sizes.
        const std::vector<int> shown = MessageIds(report->rowIds);
        // An empty list searches for -1, which matches no message, so at is the end and the
        // expectation below fails.
        const auto at = std::find(stored.begin(), stored.end(), shown.empty() ? -1 : shown.front());
        first = static_cast<std::size_t>(at - stored.begin());
        last = first + shown.size() - 1;
        EXPECT_TRUE(at != stored.end() && last < stored.size() &&
                    std::equal(shown.begin(), shown.end(), at))
            << testing::PrintToString(shown);
        // The number of marker rows must equal the number of sides that still have messages: one
        // at the top if first > 0, and one at the bottom if last isn't the final index.
        EXPECT_EQ(report->rowIds.size() - shown.size(), (first > 0 ? 1u : 0u) + (last + 1 < stored.size() ? 1u : 0u))
            << "a marker on each side with more messages, and only there";
        EXPECT_EQ(report->rowIds.front() == 0, first > 0);
        EXPECT_EQ(report->rowIds.back() == 0, last + 1 < stored.size());
        EXPECT_EQ(report->currentId, current);
        EXPECT_NE(std::find(report->visibleIds.begin(), report->visibleIds.end(), current), report->visibleIds.end());
        EXPECT_EQ(StatusText(m_window->StatusBarWindow()),
                  std::to_wstring(report->rowIds.size()) + L" items in history, ");
        return *report;
    };
    grid_report::GridReport report = check(stored[deep], "the bookmark");
    // Going to the bookmark shows the 50 messages ending at it: indices 130 to 179.
    EXPECT_EQ(first, deep - 49);
    EXPECT_EQ(last, deep);

    // Opening a marker the two ways a user can: Enter on the current row,
    // and a double click on the row where it is drawn.
    enum class Way { Enter, DoubleClick };
    auto open = [&](bool older, Way way) {
        DG_ROW* marker = nullptr;
        if (older) {
            // The older marker is looked up by its id, 0.
            marker = grid.FindRowById(0);
        } else {
            // Down from the newest message shown makes the marker current.
            grid.MakeCurrent(grid.FindRowById(report.rowIds[report.rowIds.size() - 2]));
            SendMessageW(grid.Handle(), WM_KEYDOWN, VK_DOWN, 1);
            marker = grid.CurrentRow();
        }
        ASSERT_TRUE(marker && marker->messageId == 0);
        // Current on the view's last line: at the list's top or bottom.
        grid.MakeCurrent(marker);
        if (way == Way::Enter) {
            SendMessageW(grid.Handle(), WM_KEYDOWN, VK_RETURN, 1);
            return;
        }
        RECT client{};
        GetClientRect(grid.Handle(), &client);
        // The double click lands at x 20, 4 pixels inside the top edge for the older marker or 4
        // above the bottom edge for the newer one, which is where the marker was made current.
        SendMessageW(grid.Handle(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, older ? 4 : client.bottom - 4));
    };
    const Way ways[] = {Way::Enter, Way::DoubleClick};
    int opened = 0;
    // The limit of 10 ends the loop if a marker never opens. The ways alternate Enter, double
    // click, Enter.
    while (last + 1 < stored.size() && opened < 10) {
        // The newest message shown before opening must stay current and in view after the new page
        // loads.
        const int anchor = stored[last];
        // From last = 179, pages of 50, 50 and 20 reach 229, 279 and 299, so three opens.
        open(false, ways[opened++ % 2]);
        report = check(anchor, "SHOW_NEWER");
    }
    EXPECT_EQ(last, stored.size() - 1) << "the newest message";
    EXPECT_EQ(opened, 3) << "pages of 50, 50 and 20";
    opened = 0;
    while (first > 0 && opened < 10) {
        const int anchor = stored[first];
        // From first = 130, pages of 50, 50 and 30 reach 80, 30 and 0.
        open(true, ways[opened++ % 2]);
        report = check(anchor, "SHOW_OLDER");
    }
    EXPECT_EQ(first, 0u) << "message 1";
    EXPECT_EQ(opened, 3) << "pages of 50, 50 and 30";
    // In the end all 300 messages are listed in store order, with no markers.
    EXPECT_EQ(MessageIds(report.rowIds), stored);
}

// A user pages back through one conversation with the Page Up key until
// nothing more loads: 109 messages every 10 minutes from 21:00 local time on
// one day into the next, three of them in the one second at the edge of the
// first page, and one delivered late while the window is open (a higher id,
// the time of the 78th newest). Every message is listed once, in the order
// of (time, id), and a day's band is drawn only above each day's first row.
TEST_F(HistoryWindowTest, PagingBackWithPageUpReachesEveryMessageInItsPlace) {
    constexpr std::int64_t kStart = 1699992000;  // 2023-11-14 20:00 UTC
    std::vector<std::int64_t> times;
    // 109 messages, 600 seconds apart.
    for (int i = 0; i < 109; ++i) times.push_back(kStart + i * 600);
    // 109 - 50 = 59, so indices 58 and 60 take index 59's time. Three messages then share one
    // second, the 49th to 51st newest, which straddles the edge of the 50-row first page.
    for (int n = 49; n <= 51; ++n) times[109 - n] = times[109 - 50];  // the 49th to 51st newest
    std::wstring sql = L"begin; insert into Conversations (skype_id, identity, displayname, type) values (20, 'dave', "
                       L"'Dave', 1);";
    // Inserting newest first makes row ids run opposite to message ids 7001 to 7109, so the list's
    // tiebreak by row id differs from one by message id. The date column is the UTC day start,
    // time / kDay * kDay.
    for (int i = 108; i >= 0; --i)  // newest first: row ids against message ids
        sql += L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date) values ('m', "
               L"20, 2, " + std::to_wstring(7001 + i) + L", " + std::to_wstring(times[i]) + L", " +
               std::to_wstring(times[i] / kDay * kDay) + L");";
    // Links conversation 20 to users 1 and 2 in the same transaction. LoadNames then reads the
    // names again so "dave" can be resolved.
    m_history.Execute(sql + L"insert into ConversationsToUsers (user_id, convo_id) values (1, 20), (2, 20); commit;");
    m_names.LoadNames();

    Open({L"dave"});
    MessageGrid& grid = m_window->Grid();
    ASSERT_TRUE(PumpUntil([&] { return grid.RowCount() > 0; }, 5000));
    // The first load shows exactly one page of 50 rows.
    ASSERT_EQ(grid.RowCount(), 50u);
    // times[31] is the time of the 78th newest message. The late message gets the higher id 7200
    // and is handed to the window as if it had just been received.
    const std::int64_t late = times[109 - 78];
    m_history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date) values "
                      L"('late', 20, 2, 7200, " + std::to_wstring(late) + L", " + std::to_wstring(late / kDay * kDay) +
                      L")");
    MessageRecord record;
    ASSERT_TRUE(SelectMessageById(7200, record));
    record.direction = kDirectionOther;
    m_window->AddMessages({record});

    // Page Up until the oldest message is drawn first and no page loads;
    // each paint's rows taller than a one-line message carry a band.
    std::set<int> banded;
    std::size_t rows = 0;
    // Up to 100 presses. The loop stops when row 7001 is drawn first and the row count matches the
    // previous press, meaning no page loaded. Because rows starts at 0, the first press cannot
    // stop it.
    for (int press = 0; press < 100; ++press) {
        SendMessageW(grid.Handle(), WM_KEYDOWN, VK_PRIOR, 0);
        RedrawWindow(grid.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const std::vector<RECT>& rects = grid.DrawnRects();
        ASSERT_FALSE(rects.empty());
        // The smallest drawn height is taken as a plain row's height. A row more than 8 pixels
        // taller is counted as carrying a day band.
        LONG plain = LONG_MAX;
        for (const RECT& rect : rects) plain = std::min(plain, rect.bottom - rect.top);
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (rects[i].bottom - rects[i].top > plain + 8) banded.insert(grid.DrawnIds()[i]);
        const bool atTop = grid.DrawnIds().front() == 7001 && grid.RowCount() == rows;
        rows = grid.RowCount();
        if (atTop) break;
    }
    std::vector<int> stored, firstOfDay;
    int previousDay = -1;
    for (const auto& row : m_history.Rows(L"select skype_id, skype_timestamp from Messages where conv_id = 20 "
                                          L"and isdeleted is null order by skype_timestamp, id")) {
        stored.push_back(std::stoi(row[0]));
        std::tm local{};
        ASSERT_TRUE(ToLocalTime(std::stoll(row[1]), local));
        // A message whose local day of the year differs from the previous one starts a day.
        // previousDay starts at -1, so the first message always counts.
        if (local.tm_yday != previousDay) firstOfDay.push_back(stored.back());
        previousDay = local.tm_yday;
    }
    // 109 messages plus the late one.
    ASSERT_EQ(stored.size(), 110u);
    ASSERT_EQ(firstOfDay.size(), 2u) << "the conversation runs over two local days";

    const std::optional<grid_report::GridReport> report = AskGridReport(grid.Handle());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->rowIds, stored);
    EXPECT_EQ(report->drawnIds.front(), 7001) << "scrolled to the start";
    EXPECT_EQ(StatusText(m_window->StatusBarWindow()), L"110 items in history, ");
    // Bands must sit on exactly the first row of each local day and on no other row.
    EXPECT_EQ(std::vector<int>(banded.begin(), banded.end()), firstOfDay);
}

TEST_F(HistoryWindowTest, TheGridHasTheFocusWhenTheWindowOpens) {
    Open({L"alice"});
    EXPECT_EQ(GetFocus(), m_window->Grid().Handle());
}

TEST_F(HistoryWindowTest, TheViewerClosesWhenAnotherConversationIsPicked) {
    Open({L"alice"});
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().RowCount() > 0; }, 5000));
    MessageGrid& grid = m_window->Grid();
    // Without a rich edit control the grid has no viewer, and the test is skipped.
    if (!grid.Viewer()) GTEST_SKIP() << "no rich edit control";
    grid.OpenViewer(grid.CurrentRow());
    ASSERT_TRUE(IsWindowVisible(grid.Viewer()));
    // Picking bob's conversation must hide the viewer that was opened on alice's current row.
    m_window->SelectUsers({L"bob"}, false);
    ASSERT_TRUE(PumpUntil([&] { return grid.ShownIds() == std::vector<int>{11}; }, 5000));
    EXPECT_FALSE(IsWindowVisible(grid.Viewer()));
    EXPECT_FALSE(grid.ViewerShown());
}

// Makes the grid paint at every step of a load, as a paint let through in
// the middle of one would.
class PaintingListener : public ILoadingMessagesEvents {
public:
    explicit PaintingListener(HWND grid) : m_grid(grid) {}
    // Each of the four loading callbacks forces a synchronous paint, so any drawing of half-loaded
    // rows would reach the grid's paint count.
    void OnBeforeReload(const std::vector<int>&) override { Paint(); }
    void OnPageLoading(const std::vector<int>&) override { Paint(); }
    void OnPageLoaded(bool) override { Paint(); }
    void OnReloaded() override { Paint(); }
    // The number of callbacks seen, to prove the reload went through this listener.
    int steps = 0;

private:
    void Paint() {
        ++steps;
        // RDW_UPDATENOW paints at once instead of leaving the paint queued.
        RedrawWindow(m_grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    HWND m_grid;
};

// While the grid's rows are cleared and read again nothing reaches the
// screen: the reload shows the full page once, when it is done.
TEST_F(HistoryWindowTest, AReloadPaintsTheGridOnceWhenItIsDone) {
    Open({L"alice"});
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().RowCount() > 0; }, 5000));
    MessageGrid& grid = m_window->Grid();
    // Flushes any pending paint so the count taken next is the baseline.
    UpdateWindow(grid.Handle());
    PaintingListener painter(grid.Handle());
    // The listener is registered only around the reload. It lives on the stack, so it is removed
    // before anything later can call it.
    m_cache.AddListener(&painter);
    const int before = grid.PaintCount();
    m_window->ReloadConversations();  // the shown pages read again from the store
    m_cache.RemoveListener(&painter);
    EXPECT_GE(painter.steps, 2) << "the reload went through the cache's listeners";
    ASSERT_TRUE(PumpUntil([&] { return grid.PaintCount() > before; }, 5000));
    UpdateWindow(grid.Handle());  // any paint still pending comes now
    // Despite the forced paints during the reload, the grid paints exactly once more, after the
    // reload.
    EXPECT_EQ(grid.PaintCount(), before + 1);
    ASSERT_FALSE(grid.DrawnIds().empty());
    // The full page's newest message is 1059, drawn last.
    EXPECT_EQ(grid.DrawnIds().back(), 1059) << "the newest message of the full page";
}

// The filter's results show from their top; emptying the filter brings the
// conversation back with the row that was current in view again.
TEST_F(HistoryWindowTest, ClearingTheFilterShowsTheCurrentRowAgain) {
    Open({L"alice"});
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().CurrentRow() != nullptr; }, 5000));
    MessageGrid& grid = m_window->Grid();
    // The row current before filtering, which clearing the filter must restore and bring into
    // view.
    const int current = grid.CurrentRow()->messageId;
    Command(ID_FILTER_PANE);
    HWND edit = GetDlgItem(m_window->Filter().Handle(), IDC_PANE_EDIT);
    auto filter = [&](const wchar_t* text) {
        SetWindowTextW(edit, text);
        SendMessageW(m_window->Handle(), wm::WM_FILTER_MESSAGES, 0, 0);
        // Repainting at once after each filter makes DrawnIds reflect what was just shown.
        RedrawWindow(grid.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    };
    filter(L"thread message 1");
    ASSERT_TRUE(m_window->Filtering());
    ASSERT_FALSE(grid.DrawnIds().empty());
    // Empty text ends filtering.
    filter(L"");
    ASSERT_FALSE(m_window->Filtering());
    ASSERT_NE(grid.CurrentRow(), nullptr);
    EXPECT_EQ(grid.CurrentRow()->messageId, current);
    EXPECT_NE(std::find(grid.DrawnIds().begin(), grid.DrawnIds().end(), current), grid.DrawnIds().end())
        << testing::PrintToString(grid.DrawnIds());
}

TEST_F(HistoryWindowTest, OptionsStayPressedWhileOpenAndApplyOnlyOnOk) {
    bool pressed = false;
    std::optional<std::map<std::wstring, bool>> answer;
    // The service stands in for the dialog. It reads the button state while "open" and returns
    // answer, where nullopt means cancel.
    m_start.services.runOptions = [&](HWND, ColorAttributes&) {
        pressed = SendMessageW(m_window->ToolBar(1), TB_ISBUTTONCHECKED, ID_OPTIONS, 0) != 0;
        return answer;
    };
    Open({L"alice"});
    Command(ID_OPTIONS);
    EXPECT_TRUE(pressed);
    // After the dialog the Options button is no longer pressed.
    EXPECT_FALSE(SendMessageW(m_window->ToolBar(1), TB_ISBUTTONCHECKED, ID_OPTIONS, 0));
    // A cancelled dialog leaves bob's history permission at 0 in the store.
    EXPECT_EQ(m_history.Value(L"select is_allowed from UsersAllowHistory where name = 'bob'"), L"0") << "cancelled";

    // An OK answer that allows bob, which the window writes to UsersAllowHistory.
    answer = std::map<std::wstring, bool>{{L"bob", true}};
    Command(ID_OPTIONS);
    EXPECT_EQ(m_history.Value(L"select is_allowed from UsersAllowHistory where name = 'bob'"), L"1");
    EXPECT_FALSE(SendMessageW(m_window->ToolBar(1), TB_ISBUTTONCHECKED, ID_OPTIONS, 0));
}

TEST_F(HistoryWindowTest, ExportHandsOverCopiesOfTheSelectedRowsInClickOrder) {
    std::vector<CsvMessage> exported;
    // The export service receives its rows by value. The test keeps them and compares them with
    // the grid's rows.
    m_start.services.exportRows = [&](HWND, std::vector<CsvMessage> rows) { exported = std::move(rows); };
    Open({L"alice"});
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().RowCount() > 5; }, 5000));
    MessageGrid& grid = m_window->Grid();
    // The keyboard state is set so the grid sees Ctrl held during the click, then cleared so later
    // input doesn't see it.
    auto click = [&](int y, bool ctrl) {
        BYTE keys[256] = {};
        if (ctrl) keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        SendMessageW(grid.Handle(), WM_LBUTTONDOWN, MK_LBUTTON | (ctrl ? MK_CONTROL : 0), MAKELPARAM(10, y));
        SendMessageW(grid.Handle(), WM_LBUTTONUP, ctrl ? MK_CONTROL : 0, MAKELPARAM(10, y));
        const BYTE none[256] = {};
        SetKeyboardState(const_cast<BYTE*>(none));
    };
    // Where the shown rows are, top to bottom: a plain click on a line makes
    // the row under it current.
    std::vector<std::pair<int, int>> lines;  // message id, a y inside its row
    RECT client{};
    GetClientRect(grid.Handle(), &client);
    // Clicking every 3 pixels down the grid records the first y of each distinct row that becomes
    // current.
    for (int y = 2; y < client.bottom; y += 3) {
        click(y, false);
        const DG_ROW* row = grid.CurrentRow();
        if (row && (lines.empty() || lines.back().first != row->messageId)) lines.emplace_back(row->messageId, y);
    }
    ASSERT_GE(lines.size(), 3u) << "three rows are shown";
    // The last three rows found are used, in top-to-bottom order.
    const auto [first, firstY] = lines[lines.size() - 3];
    const auto [second, secondY] = lines[lines.size() - 2];
    const auto [third, thirdY] = lines[lines.size() - 1];

    // The last of the three, then Ctrl-clicks on the first and the second.
    click(thirdY, false);
    click(firstY, true);
    click(secondY, true);
    SendMessageW(grid.Handle(), WM_COMMAND, ID_EXPORT_CSV, 0);

    std::vector<std::wstring> texts;
    for (const CsvMessage& message : exported) texts.push_back(message.text);
    const std::vector<int> clicked{third, first, second};
    std::vector<std::wstring> expected;
    for (int id : clicked) expected.push_back(grid.FindRowById(id)->text);
    // Distinct texts are needed for the text comparison to tell the rows apart.
    ASSERT_EQ(std::set<std::wstring>(expected.begin(), expected.end()).size(), 3u) << "texts that tell the rows apart";
    EXPECT_EQ(texts, expected);
    ASSERT_EQ(exported.size(), clicked.size());
    for (std::size_t i = 0; i < clicked.size(); ++i) {
        const DG_ROW* row = grid.FindRowById(clicked[i]);
        EXPECT_EQ(exported[i].sender, row->senderDisplay);
        // Each exported message carries the row's sender display name and its time.
        EXPECT_EQ(exported[i].time, std::optional<std::int64_t>(row->time));
    }
}

TEST_F(HistoryWindowTest, DeletingChatsDropsTheirRowsAndAnswersWhetherAnythingWent) {
    Open({L"bob"});
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().RowCount() > 0; }, 5000));
    // With no conversation ids, no dialog is shown and the call returns false.
    EXPECT_FALSE(m_window->DeleteChats({}, std::nullopt, L"question")) << "nothing asked, nothing deleted";
    // The dismisser presses OK on the question dialog that the next call shows.
    DialogDismisser dismisser([](HWND) { return DialogDismisser::Step::Command(IDOK); });
    // Deleting conversation 11 removes it from the store and removes its row 2001 from the grid.
    EXPECT_TRUE(m_window->DeleteChats({11}, std::nullopt, L"question"));
    EXPECT_EQ(m_history.Value(L"select count(*) from Conversations where skype_id = 11"), L"0");
    EXPECT_EQ(m_window->Grid().FindRowById(2001), nullptr);
    // A second delete of the same conversation finds nothing and returns false.
    EXPECT_FALSE(m_window->DeleteChats({11}, std::nullopt, L"question")) << "nothing left to delete";
}

TEST_F(HistoryWindowTest, AcceleratorsAndTabPassThePreTranslation) {
    // The loop's pre-translation is tested directly, without running the loop.
    winui::MessageLoop loop;
    Open({L"alice"});
    BYTE keys[256] = {};
    // The high bit marks Ctrl as held, so the key-down for 'F' is read as Ctrl+F.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    // A key-down for 'F' with a repeat count of 1, addressed to the grid.
    MSG press{m_window->Grid().Handle(), WM_KEYDOWN, 'F', 1, 0, {}};
    EXPECT_TRUE(loop.PreTranslate(press)) << "Ctrl+F is a command";
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    // The command's effect may arrive through pumped messages, so the test pumps until the filter
    // pane shows, for up to 2000 ms.
    PumpUntil([&] { return Shown(m_window->Filter().Handle()); }, 2000);
    EXPECT_TRUE(Shown(m_window->Filter().Handle()));

    SetFocus(m_window->Grid().Handle());
    const HWND before = GetFocus();
    MSG tab{m_window->Grid().Handle(), WM_KEYDOWN, VK_TAB, 1, 0, {}};
    // PreTranslate returns false for Tab, yet the focus has left the grid.
    EXPECT_FALSE(loop.PreTranslate(tab)) << "Tab still reaches the control";
    EXPECT_NE(GetFocus(), before);
}

TEST_F(HistoryWindowTest, ToolBarButtonsShowTheirKeysAndSwitchTheWindowsParts) {
    Open({L"alice"});
    struct Button {
        int bar;
        UINT command;
        const wchar_t* tip;
    };
    // Each button's text is its tooltip with the shortcut in brackets. Bar 0 holds the pane
    // buttons; bar 1 holds Options, Help and About.
    for (const Button& b : {Button{0, ID_LEFT_PANE, L"Navigation(Ctrl+N)"}, Button{0, ID_FILTER_PANE, L"Filter(Ctrl+F)"},
                            Button{0, ID_SEARCH_PANE, L"Search(Ctrl+S)"}, Button{1, ID_OPTIONS, L"Options(Ctrl+O)"},
                            Button{1, ID_HELP, L"Help(F1)"}, Button{1, ID_ABOUT, L"About(Alt+?)"}}) {
        wchar_t text[64] = {};
        SendMessageW(m_window->ToolBar(b.bar), TB_GETBUTTONTEXTW, b.command, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, b.tip);
    }

    // The left pane comes and goes with its button's check.
    Command(ID_LEFT_PANE);
    EXPECT_FALSE(Shown(m_window->LeftPane().Handle()));
    EXPECT_FALSE(m_window->UiState().IsChecked(ID_LEFT_PANE));
    Command(ID_LEFT_PANE);
    EXPECT_TRUE(Shown(m_window->LeftPane().Handle()));
    EXPECT_TRUE(m_window->UiState().IsChecked(ID_LEFT_PANE));

    // Help opens only the manual's web address.
    winui::testing::ShellOpenRecorder opened;
    Command(ID_HELP);
    EXPECT_EQ(opened.Opened(), std::vector<std::wstring>{L"https://kelvarin.example/manual/"});

    // The pane container's close button hides it, and only it.
    HWND container = m_window->PaneContainerWindow();
    // PANE_CLOSE from any sender but the pane container answers -1 and hides nothing.
    EXPECT_EQ(SendMessageW(m_window->Handle(), WM_COMMAND, winui::PaneContainer::PANE_CLOSE,
                           reinterpret_cast<LPARAM>(m_window->Grid().Handle())),
              -1);
    // From the container, it answers 0 and hides the container.
    EXPECT_EQ(SendMessageW(m_window->Handle(), WM_COMMAND, winui::PaneContainer::PANE_CLOSE,
                           reinterpret_cast<LPARAM>(container)),
              0);
    EXPECT_FALSE(Shown(container));
}

TEST_F(HistoryWindowTest, SearchingFindsARowAndBookmarkingKeepsTheSelectedOnes) {
    Open({L"alice"});
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().RowCount() > 5; }, 5000));
    MessageGrid& grid = m_window->Grid();
    DG_ROW* target = nullptr;
    // Picks the newest row the grid holds with an id from 1050 down to 1002.
    for (int id = 1050; id > 1001 && !target; --id) target = grid.FindRowById(id);
    ASSERT_TRUE(target);
    Command(ID_SEARCH_PANE);
    SetDlgItemTextW(m_window->Find().Handle(), IDC_PANE_EDIT, target->text.c_str());
    // Find Previous from the search pane makes a row with the target's text current.
    SendMessageW(m_window->Find().Handle(), WM_COMMAND, IDC_FIND_PREVIOUS, 0);
    ASSERT_NE(grid.CurrentRow(), nullptr);
    EXPECT_EQ(grid.CurrentRow()->text, target->text);

    const int id = grid.CurrentRow()->messageId;
    // Bookmarks the current row. The bookmark appears in the bookmarks tree, and the bookmark
    // pane's button becomes checked.
    SendMessageW(m_window->Handle(), wm::WM_ADD_BOOKMARK, 0, 0);
    auto& pane = static_cast<CNestedWindow&>(m_window->LeftPane());
    EXPECT_TRUE(pane.BookmarksTree().ItemOf(id));
    EXPECT_TRUE(m_window->UiState().IsChecked(ID_BOOKMARK_PANE));
    std::vector<std::wstring> texts;
    m_window->GetBookmarkTexts({id}, texts);
    // A bookmark's text is the sender's display name, ": ", and the message text.
    EXPECT_EQ(texts, std::vector<std::wstring>{grid.CurrentRow()->senderDisplay + L": " + target->text});
}

TEST_F(HistoryWindowTest, ReloadingTheConversationsReadsTheShownPagesAgain) {
    Open({L"alice"});
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().RowCount() > 0; }, 5000));
    // A message the store got behind the cache's back, inside the cached pages.
    m_history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, type) values "
                      L"('slipped in', 10, 2, 1100, " + std::to_wstring(kAliceStart + 50 * 6 * kHour + 60) + L", 61)");
    // Reading the shown pages again picks up message 1100, and the status count follows the new
    // row count.
    m_window->ReloadConversations();
    EXPECT_NE(m_window->Grid().FindRowById(1100), nullptr);
    EXPECT_EQ(StatusText(m_window->StatusBarWindow()),
              std::to_wstring(m_window->Grid().RowCount()) + L" items in history, ");
}

TEST_F(HistoryWindowTest, KeepingTheCurrentConversationShowsTheOwnName) {
    Open({L"alice", L"bob"});
    ASSERT_EQ(m_window->Users(), (std::vector<std::wstring>{L"alice", L"bob"}));
    // With two conversations shown, the message answers 1 and the window's users become the
    // account's own name alone.
    EXPECT_EQ(SendMessageW(m_window->Handle(), wm::WM_KEEP_CURRENT_CONVERSATION, 0, 0), 1);
    EXPECT_EQ(m_window->Users(), std::vector<std::wstring>{L"me"}) << "the account's own name, as the grid holds it";
}

TEST_F(HistoryWindowTest, TheCalendarsExportReachesTheExportService) {
    struct Export {
        std::int64_t start, end;
        std::vector<int> ids;
        int kind;
    };
    std::vector<Export> exports;
    // The service records each period export with its start, end, conversation ids and kind.
    m_start.services.exportPeriod = [&](HWND, std::int64_t start, std::int64_t end, const std::vector<int>& ids,
                                        int kind) { exports.push_back({start, end, ids, kind}); };
    Open({L"bob"});
    ASSERT_TRUE(PumpUntil([&] { return m_window->Grid().RowCount() > 0; }, 5000));
    auto& pane = static_cast<CNestedWindow&>(m_window->LeftPane());
    HWND calendar = pane.CalendarTree().Handle();
    // The calendar's first root is a year built from the loaded rows.
    HTREEITEM year = TreeView_GetRoot(calendar);
    ASSERT_TRUE(year) << "the calendar follows the loaded rows";
    TreeView_SelectItem(calendar, year);
    // The export request goes to the left pane, which passes it to the window's export service.
    SendMessageW(pane.Handle(), wm::WM_EXPORT_PERIOD, 0, 0);
    ASSERT_EQ(exports.size(), 1u);
    // The export covers bob's conversation 11 alone, with kind 0, over a period that contains
    // bob's start time.
    EXPECT_EQ(exports[0].ids, std::vector<int>{11});
    EXPECT_EQ(exports[0].kind, 0);
    EXPECT_LT(exports[0].start, kBobStart);
    EXPECT_GT(exports[0].end, kBobStart);
}

}  // namespace

// A message of another conversation stored between two of Alice's loaded
// rows, while Alice's and Carol's conversations are shown in one list: the row
// after it comes to start a run of its own. The user's filter and current
// row stay, and so do the rows in view while no filter is on.
TEST_F(HistoryWindowTest, ANewMessageInsideTheListKeepsTheFilterTheSelectionAndTheView) {
    struct Case {
        const char* name;
        // When null, the case shows the whole list without a filter.
        const wchar_t* filter;  // none: the whole list is shown
        int before;             // Alice's row above the rows in view that the new message follows
    };
    // In the filtering case, Alice's row 1015 is the one the new message follows; in the other, it
    // is 1014.
    const Case cases[] = {{"filtering", L"thread message 4", 1015}, {"not filtering", nullptr, 1014}};
    // Each case inserts a new id, 6001 and then 6002, so the two inserts don't collide.
    int nextId = 6001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open({L"alice"});
        MessageGrid& grid = m_window->Grid();
        // Both conversations together, as the users tree shows a group.
        m_cache.ShowConversations({{10, static_cast<int>(FixtureKey(1059).time)},
                                   {14, static_cast<int>(FixtureKey(5004).time)}});
        ASSERT_TRUE(PumpUntil([&] { return grid.CurrentRow() != nullptr; }, 5000));
        ASSERT_TRUE(grid.IsShowingConversation(10) && grid.IsShowingConversation(14));
        // Row 1030 is made current, and both cases check that it stays current.
        ASSERT_TRUE(grid.MakeCurrent(grid.FindRowById(1030)));
        HWND edit = GetDlgItem(m_window->Filter().Handle(), IDC_PANE_EDIT);
        auto filter = [&](const wchar_t* text) {
            SetWindowTextW(edit, text);
            SendMessageW(m_window->Handle(), wm::WM_FILTER_MESSAGES, 0, 0);
        };
        // Only the filtering case opens the filter pane and filters before the new message
        // arrives.
        if (c.filter) {
            Command(ID_FILTER_PANE);
            filter(c.filter);
            ASSERT_TRUE(m_window->Filtering());
        }
        // The state before the insert: current row, selection, visible rows and, when filtering,
        // the filtered rows.
        const auto before = AskGridReport(grid.Handle());
        ASSERT_TRUE(before);
        ASSERT_FALSE(before->visibleIds.empty());

        // Carol's message an hour after Alice's row.
        const std::int64_t time = FixtureKey(c.before).time + kHour;
        const int id = nextId++;
        m_history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date) "
                          L"values ('between', 14, 4, " + std::to_wstring(id) + L", " + std::to_wstring(time) +
                          L", " + std::to_wstring(time / kDay * kDay) + L")");
        MessageRecord record;
        ASSERT_TRUE(SelectMessageById(id, record));
        record.direction = kDirectionOther;
        // The record read back from the store is delivered as an incoming message.
        m_window->AddMessages({record});

        const auto after = AskGridReport(grid.Handle());
        ASSERT_TRUE(after);
        EXPECT_EQ(after->filtering, c.filter != nullptr);
        EXPECT_EQ(after->currentId, before->currentId);
        EXPECT_EQ(after->selectedIds, before->selectedIds);
        // The first visible row must not change, so the view stays where the user left it.
        EXPECT_EQ(after->visibleIds.front(), before->visibleIds.front()) << "the view moved";
        if (c.filter) {
            // The new message's text doesn't match the filter, so the filtered rows must stay the
            // same.
            EXPECT_EQ(after->rowIds, before->rowIds) << "the filter's results changed";
            // The filter is cleared so the whole list can be checked for where the message was
            // placed.
            filter(L"");
            ASSERT_FALSE(m_window->Filtering());
        }
        ASSERT_NE(grid.CurrentRow(), nullptr);
        EXPECT_EQ(grid.CurrentRow()->messageId, 1030);
        const auto whole = AskGridReport(grid.Handle());
        ASSERT_TRUE(whole);
        // In the whole list the new message must come directly after c.before, not at the start.
        const auto placed = std::find(whole->rowIds.begin(), whole->rowIds.end(), id);
        ASSERT_NE(placed, whole->rowIds.end()) << "the new message is not listed";
        ASSERT_NE(placed, whole->rowIds.begin());
        EXPECT_EQ(*(placed - 1), c.before);
    }
}

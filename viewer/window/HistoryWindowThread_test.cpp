// The history window's thread: one window per process, other threads'
// calls carried over as copies, start rules and closing.
#include "HistoryWindowThread.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "AllowHistoryFlags.h"
#include "CNestedWindow.h"
#include "CacheNames.h"
#include "DialogDismisser.h"
#include "EngineTestSupport.h"
#include "FakeMessenger.h"
#include "HistoryCache.h"
#include "HistoryWindow.h"
#include "HistoryWindowTestWorld.h"
#include "HistoryWindowTesting.h"
#include "MemoryIniFile.h"
#include "MessageGrid.h"
#include "PopulatedHistory.h"
#include "SkypeInfo.h"
#include "StoreTestSupport.h"
#include "ViewerWindowResources.h"
#include "WindowMessages.h"

namespace {

using namespace statementstest;
using namespace fakemessenger;
using winui::testing::DialogDismisser;

// Asks the window on its own thread; none when the window is gone or does
// not answer in time.
template <class T>
std::optional<T> Ask(std::function<T(CHistoryWindow&)> question, int seconds = 10) {
    // The promise is shared so that the task held by the inbox still owns a live promise when this
    // call has already given up waiting and returned.
    auto answer = std::make_shared<std::promise<T>>();
    std::future<T> future = answer->get_future();
    if (!history_window::testing::RunOnWindow(
            [answer, question](CHistoryWindow& window) { answer->set_value(question(window)); }))
        return std::nullopt;
    // Waits at most `seconds` (10 by default); on a timeout the answer is none, and any answer the
    // window gives later is discarded.
    if (future.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) return std::nullopt;
    try {
        // get() rethrows whatever the shared state holds, so an abandoned promise ends up in the
        // catch below instead of failing the test.
        return future.get();
    } catch (const std::future_error&) {
        return std::nullopt;  // dropped unrun
    }
}

// Asks until the answer satisfies `good` (bounded).
template <class T>
std::optional<T> AskUntil(std::function<T(CHistoryWindow&)> question, std::function<bool(const T&)> good) {
    // The 10-second bound is checked only between polls, and each Ask may itself wait up to 10
    // seconds, so the whole loop can take longer.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::optional<T> answer;
    while (std::chrono::steady_clock::now() < end) {
        answer = Ask(question);
        if (answer && good(*answer)) return answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Ends with the last answer even when it never satisfied `good`, so callers that need the
    // condition still check the value itself.
    return answer;
}

// A message the mirror has just stored, as the event sink hands it over.
MessageRecord StoreMessage(OpenedHistory& history, int messageId, int conversationId, int senderId,
                           const std::wstring& sender, const std::wstring& identity, std::int64_t time) {
    // Writes the row straight into the opened history and builds the matching record. skype_date
    // is the start of the message's day and skype_time the seconds into it: time = 3*kDay + 500
    // gives 3*kDay and 500.
    const std::wstring body = L"live " + std::to_wstring(messageId);
    history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date, type, "
                    L"skype_time) values ('" + body + L"', " + std::to_wstring(conversationId) + L", " +
                    std::to_wstring(senderId) + L", " + std::to_wstring(messageId) + L", " + std::to_wstring(time) +
                    L", " + std::to_wstring(time / kDay * kDay) + L", 1, " + std::to_wstring(time % kDay) + L")");
    MessageRecord record;
    record.body = body;
    record.sender = sender;
    record.timestamp = time;
    record.day = time / kDay * kDay;
    record.conversationId = conversationId;
    record.messageId = messageId;
    // The row id is read back by skype_id, so `messageId` should name a single row in Messages.
    record.rowId = std::stoi(history.Value(L"select id from Messages where skype_id = " + std::to_wstring(messageId)));
    record.direction = 1;
    record.identity = identity;
    return record;
}

// What the grid shows: the rows its last paint drew, its scroll bar and rows.
struct GridState {
    // Fields that are not read keep these values. position and maximum stay 0 when the grid has no
    // vertical scroll bar to report, and current stays -1 when the grid has no current row.
    std::vector<int> drawn;
    int paints = 0;
    int position = 0;
    int maximum = 0;
    std::size_t rows = 0;
    int current = -1;
    std::wstring status;
};

// Omits paints and status; it only labels assertion failures.
std::string Describe(const GridState& state) {
    return "drawn " + testing::PrintToString(state.drawn) + ", position " + std::to_string(state.position) +
           " of " + std::to_string(state.maximum) + ", " + std::to_string(state.rows) + " rows, current " +
           std::to_string(state.current);
}

GridState ReadGrid(CHistoryWindow& window) {
    MessageGrid& grid = window.Grid();
    GridState state;
    state.drawn = grid.DrawnIds();
    state.paints = grid.PaintCount();
    // SIF_ALL fills position and range in one call; if the call fails both fields keep their zero
    // defaults, which the scroll test rejects through maximum > 0.
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    if (GetScrollInfo(grid.Handle(), SB_VERT, &info)) {
        state.position = info.nPos;
        state.maximum = info.nMax;
    }
    state.rows = grid.RowCount();
    state.current = grid.CurrentRow() ? grid.CurrentRow()->messageId : -1;
    wchar_t text[128] = {};
    // Reads the text of the status bar's first part, the one the tests compare against "N items in
    // history, ".
    SendMessageW(window.StatusBarWindow(), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    state.status = text;
    return state;
}

// The same after the grid drew its rows anew, as they lie now.
GridState RedrawnGrid(CHistoryWindow& window) {
    // Has to run on the window's thread (through Ask). The grid first drops what it has laid out,
    // and RDW_UPDATENOW then paints synchronously, so DrawnIds reflects the rows as they lie now
    // rather than the last paint.
    SendMessageW(window.Grid().Handle(), wm::WM_GRID_INVALIDATE, 0, 0);
    RedrawWindow(window.Grid().Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return ReadGrid(window);
}

bool Holds(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

class HistoryWindowThreadTest : public testing::Test {
protected:
    // Ties every window started from now on to the world's in-memory settings. This has to happen
    // before Start, because the window's thread copies the opener once, when it begins.
    void SetUp() override {
        history_window::testing::SetSettingsOpener([this] { return m_world.Settings(); });
        m_start.sqliteFolder = enginetest::BinFolder();
        m_start.dbPath = m_history.Path();
    }
    // Stops the window before clearing the opener; the reset sends later windows back to the
    // application settings file.
    void TearDown() override {
        StopWindow();
        history_window::testing::SetSettingsOpener(nullptr);
    }
    // Start answers null while another window is starting or open, and the assertion then ends the
    // test.
    void StartWindow(const std::vector<std::wstring>& identities) {
        m_start.identities = identities;
        m_thread = history_window::Start(m_start);
        ASSERT_TRUE(m_thread);
    }
    // Does nothing when no thread is held. Otherwise it asks for a close, waits up to 15 seconds
    // for the thread to end, and releases the handle.
    void StopWindow() {
        if (!m_thread) return;
        history_window::RequestClose();
        EXPECT_EQ(WaitForSingleObject(m_thread, 15000), WAIT_OBJECT_0) << "the window's thread did not end";
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    static std::size_t Rows(CHistoryWindow& window) { return window.Grid().RowCount(); }

    HistoryWindowTestWorld m_world;
    OpenedHistory& m_history = m_world.history;
    HistoryWindowStart& m_start = m_world.start;
    HANDLE m_thread = nullptr;
};

// An empty list makes the thread load every conversation and select the Recent Users default. A
// second Start meanwhile only activates the open window and returns null.
TEST_F(HistoryWindowThreadTest, AnEmptyListSelectsTheRecentUsersDefaultAndShowsItsRows) {
    StartWindow({});
    EXPECT_TRUE(history_window::IsOpen());
    EXPECT_EQ(history_window::Start(m_start), nullptr) << "one window per process";
    auto rows = AskUntil<std::size_t>(Rows, [](const std::size_t& n) { return n > 0; });
    ASSERT_TRUE(rows);
    EXPECT_GT(*rows, 0u);
    auto selected = Ask<std::size_t>([](CHistoryWindow& w) { return w.LeftPane().SelectedUsers().size(); });
    ASSERT_TRUE(selected);
    EXPECT_GT(*selected, 0u) << "the first group below Recent Users";
    StopWindow();
    EXPECT_FALSE(history_window::IsOpen());
}

// Each case starts and stops its own window. "me" stays when it is the only identity asked for,
// and is dropped when other identities are asked for with it.
TEST_F(HistoryWindowThreadTest, TheOwnIdentityIsShownAloneButLeftOutOfSeveral) {
    struct Case {
        std::vector<std::wstring> asked;
        bool ownKept;
    };
    for (const Case& c : {Case{{L"me"}, true}, Case{{L"me", L"alice"}, false}}) {
        StartWindow(c.asked);
        auto users = Ask<std::vector<std::wstring>>([](CHistoryWindow& w) { return w.Users(); });
        ASSERT_TRUE(users);
        EXPECT_EQ(std::find(users->begin(), users->end(), L"me") != users->end(), c.ownKept) << c.asked.size();
        StopWindow();
    }
}

// The close is posted while the inbox is still expecting its window. It is held there and runs
// once the thread opens the inbox after showing the window, so the thread ends without any other
// prompt.
TEST_F(HistoryWindowThreadTest, ACloseAskedBeforeTheWindowExistsClosesItOnceMade) {
    m_start.identities = {L"alice"};
    m_thread = history_window::Start(m_start);
    ASSERT_TRUE(m_thread);
    history_window::RequestClose();
    EXPECT_EQ(WaitForSingleObject(m_thread, 15000), WAIT_OBJECT_0);
    CloseHandle(m_thread);
    m_thread = nullptr;
    EXPECT_FALSE(history_window::IsOpen());
}

// The dismisser only notes the About box and would leave it open for 20 seconds. The 8-second wait
// below is shorter, so the thread can only end because the close request was served from inside
// the box's own loop.
TEST_F(HistoryWindowThreadTest, ACloseAskedWhileADialogRunsEndsTheThread) {
    StartWindow({L"alice"});
    std::atomic<bool> dialogUp{false};
    ASSERT_TRUE(history_window::testing::RunOnWindow([&dialogUp](CHistoryWindow& window) {
        // Only notes the box; the close request has to end it.
        DialogDismisser watcher(
            [&](HWND) {
                dialogUp = true;
                return DialogDismisser::Step::Wait();
            },
            20000);
        // SendMessage blocks this inbox task in the box's modal loop until the box goes.
        SendMessageW(window.Handle(), WM_COMMAND, ID_ABOUT, 0);
    }));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!dialogUp && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(dialogUp) << "the About box did not open";
    history_window::RequestClose();
    EXPECT_EQ(WaitForSingleObject(m_thread, 8000), WAIT_OBJECT_0) << "the open box kept the window's thread alive";
    StopWindow();
    EXPECT_FALSE(history_window::IsOpen());
}

// After StopWindow the inbox is closed: a posted task is refused at once and its lambda destroyed,
// which leaves `held` with a single owner.
TEST_F(HistoryWindowThreadTest, CallsAfterCloseOnlyFreeTheirCopies) {
    StartWindow({L"alice"});
    StopWindow();
    auto held = std::make_shared<int>(1);
    EXPECT_FALSE(history_window::testing::RunOnWindow([held](CHistoryWindow&) {}));
    EXPECT_EQ(held.use_count(), 1) << "the copy was freed at once";
    MessageRecord record;
    record.messageId = 9999;
    // Each of these calls is dropped without effect; ReloadConversations alone reports the drop,
    // so its caller can tell the cache itself.
    history_window::AddMessages({record});
    history_window::SelectUsers({L"bob"});
    history_window::AddUser(L"bob");
    history_window::ReloadUsers();
    EXPECT_FALSE(history_window::ReloadConversations()) << "the caller tells the cache itself";
    history_window::Activate();
    history_window::RequestClose();
    EXPECT_FALSE(history_window::IsOpen());
}

TEST_F(HistoryWindowThreadTest, AMessageFromAnotherThreadDuringADialogReachesTheCache) {
    StartWindow({L"alice"});
    ASSERT_TRUE(AskUntil<std::size_t>(Rows, [](const std::size_t& n) { return n > 0; }));
    const std::int64_t time = kAliceStart + 80 * kHour;
    // The row goes into conversation 10, eighty hours after Alice's start. The record below leaves
    // rowId and day at their defaults.
    m_history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, type) "
                      L"values ('late news', 10, 2, 1101, " + std::to_wstring(time) + L", 61)");
    MessageRecord record;
    record.body = L"late news";
    record.sender = L"alice";
    record.timestamp = time;
    record.conversationId = 10;
    record.messageId = 1101;
    record.direction = 1;
    record.identity = L"alice";

    std::atomic<bool> dialogUp{false};
    auto seen = std::make_shared<std::promise<bool>>();
    std::future<bool> seenDuringDialog = seen->get_future();
    ASSERT_TRUE(history_window::testing::RunOnWindow([&dialogUp, seen](CHistoryWindow& window) {
        bool arrived = false;
        // Keeps the box open until row 1101 shows up in the grid and then cancels it. `arrived`
        // therefore becomes true only if the message was run while the box was still up.
        DialogDismisser dismisser([&](HWND) {
            dialogUp = true;
            arrived = window.Grid().FindRowById(1101) != nullptr;
            return arrived ? DialogDismisser::Step::Command(IDCANCEL) : DialogDismisser::Step::Wait();
        });
        SendMessageW(window.Handle(), WM_COMMAND, ID_ABOUT, 0);
        // Runs only after SendMessage returns, that is, after the box has closed.
        seen->set_value(arrived);
    }));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!dialogUp && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(dialogUp) << "the About box did not open";
    // Posted only after the box is seen, so only the box's modal loop can run it.
    history_window::AddMessages({record});
    ASSERT_EQ(seenDuringDialog.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(seenDuringDialog.get()) << "the dialog's loop ran the update";
    // The row is still there once the dialog's loop has ended.
    auto after = Ask<bool>([](CHistoryWindow& w) { return w.Grid().FindRowById(1101) != nullptr; });
    ASSERT_TRUE(after);
    EXPECT_TRUE(*after);
}

}  // namespace

namespace {

// Carol's conversation (5001, 5002, 5004) fits the view: the messages of one
// event are drawn once the window's thread has run its queue, with no click,
// key or scroll.
TEST_F(HistoryWindowThreadTest, NewMessagesOfTheShownConversationAreDrawnWithoutInput) {
    // Carol's conversation is 14. 5006 comes from Carol (sender 4) and 5007 from "me" (sender 1);
    // both are stored nine and ten hours after her start, later than her existing rows.
    StartWindow({L"carol"});
    auto before = AskUntil<GridState>(ReadGrid, [](const GridState& s) { return !s.drawn.empty(); });
    ASSERT_TRUE(before);
    ASSERT_EQ(before->drawn, (std::vector<int>{5001, 5002, 5004})) << Describe(*before);
    history_window::AddMessages({StoreMessage(m_history, 5006, 14, 4, L"carol", L"carol", kCarolStart + 9 * kHour),
                                 StoreMessage(m_history, 5007, 14, 1, L"me", L"carol", kCarolStart + 10 * kHour)});
    auto after = AskUntil<GridState>(ReadGrid, [](const GridState& s) { return Holds(s.drawn, 5007); });
    ASSERT_TRUE(after);
    EXPECT_EQ(after->drawn, (std::vector<int>{5001, 5002, 5004, 5006, 5007})) << Describe(*after);
    // The current row, 5004, is the one chosen when the window opened; appending rows must not
    // move it.
    EXPECT_EQ(after->current, 5004) << "the current row stays";
    EXPECT_EQ(after->status, L"5 items in history, ");
}

// Alice's conversation is longer than the view, and the user has paged up
// from the newest (current) row: a new message grows the scroll range by its
// row when it belongs to the shown conversation, and leaves it when not;
// either way the view stays where the user put it.
TEST_F(HistoryWindowThreadTest, NewMessagesGrowTheScrollRangeButLeaveTheViewWhereItIs) {
    struct Case {
        const char* what;
        int messageId, conversationId, senderId;
        const wchar_t* sender;
        std::int64_t time;
        std::size_t added;
    };
    // The other conversation's message must add no grid row, while the shown conversation's adds
    // exactly one.
    const Case cases[] = {
        {"a message of another conversation", 2101, 11, 3, L"bob", kBobStart + 40 * kDay, 0},
        {"a message of the shown conversation", 1101, 10, 2, L"alice", kAliceStart + 61 * 6 * kHour, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWindow({L"alice"});
        // Message ids are positive, so current > 0 means the grid has chosen its current row.
        ASSERT_TRUE(AskUntil<GridState>(ReadGrid, [](const GridState& s) { return s.current > 0; }));
        auto before = Ask<GridState>([](CHistoryWindow& window) {
            // Two pages up take the view off the newest row, which is the current one, as the
            // assertion below checks.
            for (int page = 0; page < 2; ++page) SendMessageW(window.Grid().Handle(), WM_VSCROLL, SB_PAGEUP, 0);
            return RedrawnGrid(window);
        });
        ASSERT_TRUE(before);
        ASSERT_GT(before->maximum, 0) << "the scroll bar is shown";
        ASSERT_FALSE(Holds(before->drawn, before->current)) << "the newest row is out of view; " << Describe(*before);

        history_window::AddMessages(
            {StoreMessage(m_history, c.messageId, c.conversationId, c.senderId, c.sender, c.sender, c.time)});
        // Runs after the messages: the window's thread takes its work in order.
        auto after = Ask<GridState>(RedrawnGrid);
        ASSERT_TRUE(after);
        // Scroll units per row, taken from the range before the message: a maximum of 601 over 30
        // rows gives (601 - 1) / 30 = 20, so one added row should raise the maximum to 621.
        const int unit = (before->maximum - 1) / static_cast<int>(before->rows);
        EXPECT_EQ(after->rows, before->rows + c.added);
        EXPECT_EQ(after->maximum, before->maximum + static_cast<int>(c.added) * unit) << Describe(*after);
        EXPECT_EQ(after->position, before->position);
        EXPECT_EQ(after->drawn, before->drawn);
        EXPECT_EQ(after->current, before->current);
        StopWindow();
    }
}

// A message on a day the calendar does not show yet (December, after
// Carol's October) opens that day in the calendar.
TEST_F(HistoryWindowThreadTest, AMessageOnANewDayOpensThatDayInTheCalendar) {
    StartWindow({L"carol"});
    ASSERT_TRUE(AskUntil<GridState>(ReadGrid, [](const GridState& s) { return !s.drawn.empty(); }));
    // 5 December 2024, 12:00 UTC.
    history_window::AddMessages({StoreMessage(m_history, 5008, 14, 4, L"carol", L"carol", 1733400000)});
    // Each shown item of the calendar with its parent's text, top to bottom.
    using Shown = std::vector<std::pair<std::wstring, std::wstring>>;
    auto shown = AskUntil<Shown>(
        [](CHistoryWindow& window) {
            // The cast holds because the thread builds the window with a null left pane, so the
            // window's own CNestedWindow is the left pane.
            HWND tree = static_cast<CNestedWindow&>(window.LeftPane()).CalendarTree().Handle();
            auto text = [tree](HTREEITEM item) {
                wchar_t buffer[64] = {};
                TVITEMW data{};
                data.mask = TVIF_TEXT;
                data.hItem = item;
                data.pszText = buffer;
                data.cchTextMax = 64;
                TreeView_GetItem(tree, &data);
                return std::wstring(buffer);
            };
            Shown items;
            // Walks the items in display order; children of collapsed items are not visible and
            // are left out.
            for (HTREEITEM item = TreeView_GetFirstVisible(tree); item; item = TreeView_GetNextVisible(tree, item)) {
                HTREEITEM parent = TreeView_GetParent(tree, item);
                items.emplace_back(text(item), parent ? text(parent) : L"");
            }
            return items;
        },
        [](const Shown& items) { return items.size() >= 3 && items[2].first == L"5"; });
    ASSERT_TRUE(shown);
    ASSERT_GE(shown->size(), 3u) << testing::PrintToString(*shown);
    EXPECT_EQ((*shown)[0].first, L"2024");
    // The second item is the month under the year, and the third is day 5 under that month.
    EXPECT_EQ((*shown)[1].second, L"2024") << "December below 2024, above October";
    EXPECT_EQ((*shown)[2], (std::pair<std::wstring, std::wstring>{L"5", (*shown)[1].first}))
        << testing::PrintToString(*shown);
}

}  // namespace

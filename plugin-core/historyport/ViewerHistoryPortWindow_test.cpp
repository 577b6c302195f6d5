// The history window's port with the real window, on the populated history
// (see PopulatedHistory.h): opened and closed through the port, its caches
// stay for the next window; and the plug-in object with the real window
// behind its port, as the plug-in runs them.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "DBEvents.h"
#include "DialogDismisser.h"
#include "EventSourceSkype.h"
#include "EventsHandler.h"
#include "FakeMessenger.h"
#include "GridReportTesting.h"
#include "HistoryCache.h"
#include "HistoryConnection.h"
#include "HistoryDamageSignal.h"
#include "HistoryDb.h"
#include "HistoryWindow.h"
#include "HistoryWindowTesting.h"
#include "IniFile.h"
#include "MessageGrid.h"
#include "OptionsResources.h"
#include "PopulatedHistory.h"
#include "PumpingWait.h"
#include "Quennel.h"
#include "SeamFakes.h"
#include "SettingsKeys.h"
#include "StorePaths.h"
#include "StoreTestSupport.h"
#include "TempDir.h"
#include "TestAppData.h"
#include "UiTesting.h"
#include "ViewerHistoryPort.h"
#include "ViewerServices.h"
#include "ViewerWindowResources.h"

namespace {

// A shown top-level window of the thread, or null.
HWND ShownWindowOf(DWORD thread) {
    HWND found = nullptr;
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM context) -> BOOL {
            if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return TRUE;
            *reinterpret_cast<HWND*>(context) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Serves this thread's messages until the window's thread shows its window
// (bounded).
HWND WaitForWindow(HANDLE thread) {
    const DWORD id = GetThreadId(thread);
    const ULONGLONG end = GetTickCount64() + 30000;
    while (GetTickCount64() < end) {
        if (HWND window = ShownWindowOf(id)) return window;
        if (winui::WaitPumping({thread}, 20) == WAIT_OBJECT_0) return nullptr;  // ended without one
    }
    return nullptr;
}

class ViewerHistoryPortWindowTest : public testing::Test {
protected:
    // The settings beside the history, as the plug-in keeps them: the
    // Options dialog then moves nothing.
    void SetUp() override {
        ForgetPluginSettingsPath();
        std::wstring folder = history.Path();
        folder.erase(folder.find_last_of(L'\\') + 1);
        IniFile(IniFile::PluginSettings, folder)
            .WriteString(settings::HistoryApplication::Section, settings::HistoryApplication::SettingsPath, folder);
        IniFile(IniFile::ApplicationSettings, L"").WriteString(settings::DB::Section, settings::DB::Path, folder);
    }
    void TearDown() override { ForgetPluginSettingsPath(); }

    ShowHistoryParams Params() const { return {std::wstring(KELVARIN_BIN_DIR) + L"\\", history.Path(), L"me", {}}; }

    statementstest::OpenedHistory history;
    fakemessenger::Ptr<fakemessenger::FakeSkype> skype = fakemessenger::MakeSkype(L"me");
};

TEST_F(ViewerHistoryPortWindowTest, TheWindowOpensAndClosesThroughThePortAndItsCachesStay) {
    auto port = std::make_unique<ViewerHistoryPort>(skype.Get(), TheHistoryWindow());
    HANDLE first = port->Start(Params());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(WaitForWindow(first), nullptr) << "the history window did not show";
    HistoryCache* cache = port->Cache();
    ASSERT_NE(cache, nullptr);

    port->RequestClose();
    ASSERT_EQ(winui::WaitPumping({first}, 30000), WAIT_OBJECT_0) << "the window's thread did not end";
    CloseHandle(first);
    EXPECT_FALSE(TheHistoryWindow().IsOpen());
    // The caches outlive the window, and the next window gets the same ones.
    EXPECT_EQ(port->Cache(), cache);
    EXPECT_EQ(cache->GetShownIdentity(), L"me");
    EXPECT_FALSE(port->Names().GetConversationIdentities().empty());

    HANDLE second = port->Start(Params());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(WaitForWindow(second), nullptr) << "the second window did not show";
    // The port going away closes the window that shows its caches first.
    port.reset();
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    CloseHandle(second);
}

// The answer of `question`, asked on the window's thread; none when the
// window is gone or does not answer in time.
template <class T>
std::optional<T> AskWindow(std::function<T(CHistoryWindow&)> question) {
    auto answer = std::make_shared<std::promise<T>>();
    std::future<T> future = answer->get_future();
    if (!history_window::testing::RunOnWindow(
            [answer, question](CHistoryWindow& window) { answer->set_value(question(window)); }))
        return std::nullopt;
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return std::nullopt;
    return future.get();
}

// The message rows the grid's last paint drew, once they hold `last`
// (bounded: the last report otherwise).
std::vector<int> DrawnOnceShown(HWND grid, int last) {
    std::vector<int> drawn;
    const ULONGLONG end = GetTickCount64() + 30000;
    while (GetTickCount64() < end) {
        if (const auto report = grid_report::testing::AskGridReport(grid)) {
            drawn = grid_report::testing::MessageIds(report->drawnIds);
            if (std::find(drawn.begin(), drawn.end(), last) != drawn.end()) return drawn;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return drawn;
}

// A message the mirror has just stored in Carol's conversation (14), as
// the event sink hands it over.
MessageRecord StoreCarolMessage(statementstest::OpenedHistory& history, int messageId, std::int64_t time) {
    MessageRecord record;
    record.body = L"live " + std::to_wstring(messageId);
    record.sender = L"carol";
    record.identity = L"carol";
    record.timestamp = time;
    record.day = time / statementstest::kDay * statementstest::kDay;
    record.conversationId = 14;
    record.messageId = messageId;
    record.direction = 1;
    history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date, type) "
                    L"values ('" + record.body + L"', 14, 4, " + std::to_wstring(messageId) + L", " +
                    std::to_wstring(time) + L", " + std::to_wstring(record.day) + L", 61)");
    return record;
}

// A batch of new messages that reaches the window's inbox just before the
// window closes is dropped unrun; the window opened next still shows it, and
// a message that came while no window was open. The batch shares its second
// with 5004, the newest row the first window drew, so the store's newest time
// alone does not show that the cached list is behind.
TEST_F(ViewerHistoryPortWindowTest, MessagesPostedWhileTheWindowClosesAreShownByTheNextWindow) {
    using statementstest::kCarolStart;
    using statementstest::kHour;
    ViewerHistoryPort port(skype.Get(), TheHistoryWindow());
    ShowHistoryParams params = Params();
    params.users = {L"carol"};
    auto gridOf = [](CHistoryWindow& window) { return window.Grid().Handle(); };

    HANDLE first = port.Start(params);
    ASSERT_NE(first, nullptr);
    std::optional<HWND> grid = AskWindow<HWND>(gridOf);
    ASSERT_TRUE(grid) << "the history window did not answer";
    ASSERT_EQ(DrawnOnceShown(*grid, 5004), (std::vector<int>{5001, 5002, 5004}));

    const MessageRecord batch = StoreCarolMessage(history, 5006, kCarolStart + 6 * kHour);
    ASSERT_TRUE(history_window::testing::RunOnWindow([&port, batch](CHistoryWindow& window) {
        // The close is queued before the batch's wake-up: the window goes
        // first, with the batch waiting in its inbox.
        PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
        port.AddMessages({batch});
    }));
    ASSERT_EQ(winui::WaitPumping({first}, 30000), WAIT_OBJECT_0) << "the window's thread did not end";
    CloseHandle(first);
    port.AddMessages({StoreCarolMessage(history, 5007, kCarolStart + 10 * kHour)});

    HANDLE second = port.Start(params);
    ASSERT_NE(second, nullptr);
    grid = AskWindow<HWND>(gridOf);
    ASSERT_TRUE(grid) << "the second window did not answer";
    std::vector<int> drawn = DrawnOnceShown(*grid, 5007);
    std::sort(drawn.begin(), drawn.end());  // rows of one second come in the store's order
    EXPECT_EQ(drawn, (std::vector<int>{5001, 5002, 5004, 5006, 5007}));
    HistoryCache* cache = port.Cache();
    const std::optional<bool> cached = AskWindow<bool>([cache](CHistoryWindow& window) {
        const DG_ROW* row = window.Grid().FindRowById(5006);
        return row && cache->HoldsRow(row);
    });
    EXPECT_EQ(cached, std::optional<bool>(true)) << "the cache holds the batch's row";

    port.RequestClose();
    EXPECT_EQ(winui::WaitPumping({second}, 30000), WAIT_OBJECT_0) << "the window's thread did not end";
    CloseHandle(second);
}

// The process's history window, except that it says a window is open when
// none is: as the port sees a window whose inbox has just closed while its
// thread still runs.
class SaysOpen : public HistoryWindowCalls {
public:
    HANDLE Start(const HistoryWindowStart& start) override { return window.Start(start); }
    bool IsOpen() override { return true; }
    void Activate() override { window.Activate(); }
    void SelectUsers(const std::vector<std::wstring>& identities) override { window.SelectUsers(identities); }
    void ReloadUsers() override { window.ReloadUsers(); }
    bool AddMessages(const std::vector<MessageRecord>& records) override { return window.AddMessages(records); }
    bool ReloadConversations() override { return window.ReloadConversations(); }
    void RequestClose() override { window.RequestClose(); }

private:
    HistoryWindowCalls& window = TheHistoryWindow();
};

// The store reads another file now (a history replaced), which no longer
// holds one of the rows the window drew of Carol's conversation, though her
// newest message time is the same; the reload the plug-in asks for meets a
// window that is closing. The next window shows the rows the store holds,
// not the ones the cache kept from the file read before.
TEST_F(ViewerHistoryPortWindowTest, AReloadAskedWhileTheWindowClosesReachesTheNextWindow) {
    struct Case {
        const char* how;
        bool refused;  // else: taken into the inbox, then dropped unrun by the close
        int gone;
    };
    for (const Case& c : {Case{"dropped unrun by the closing window", false, 5002},
                          Case{"refused once the closing window's inbox closed", true, 5001}}) {
        SCOPED_TRACE(c.how);
        SaysOpen saysOpen;
        ViewerHistoryPort port(skype.Get(), c.refused ? saysOpen : TheHistoryWindow());
        ShowHistoryParams params = Params();
        params.users = {L"carol"};
        auto gridOf = [](CHistoryWindow& window) { return window.Grid().Handle(); };

        HANDLE first = port.Start(params);
        ASSERT_NE(first, nullptr);
        std::optional<HWND> grid = AskWindow<HWND>(gridOf);
        ASSERT_TRUE(grid) << "the history window did not answer";
        std::vector<int> expected = DrawnOnceShown(*grid, 5004);
        const auto gone = std::find(expected.begin(), expected.end(), c.gone);
        ASSERT_NE(gone, expected.end()) << testing::PrintToString(expected);
        expected.erase(gone);

        history.Execute(L"update Messages set isdeleted = 1 where skype_id = " + std::to_wstring(c.gone));
        if (c.refused) {
            port.RequestClose();
            ASSERT_EQ(winui::WaitPumping({first}, 30000), WAIT_OBJECT_0) << "the window's thread did not end";
            port.ReloadData(HistoryWindowPort::Reload::Conversations);
        } else {
            ASSERT_TRUE(history_window::testing::RunOnWindow([&port](CHistoryWindow& window) {
                // The close is queued before the reload's wake-up: the window
                // goes first, with the reload waiting in its inbox.
                PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
                port.ReloadData(HistoryWindowPort::Reload::Conversations);
            }));
            ASSERT_EQ(winui::WaitPumping({first}, 30000), WAIT_OBJECT_0) << "the window's thread did not end";
        }
        CloseHandle(first);

        HANDLE second = port.Start(params);
        ASSERT_NE(second, nullptr);
        grid = AskWindow<HWND>(gridOf);
        ASSERT_TRUE(grid) << "the second window did not answer";
        EXPECT_EQ(DrawnOnceShown(*grid, 5004), expected);
        port.RequestClose();
        EXPECT_EQ(winui::WaitPumping({second}, 30000), WAIT_OBJECT_0) << "the window's thread did not end";
        CloseHandle(second);
    }
}

// The Options dialog's page holding the control, or null.
HWND PageWith(HWND dialog, int id) {
    for (HWND child = FindWindowExW(dialog, nullptr, L"#32770", nullptr); child;
         child = FindWindowExW(dialog, child, L"#32770", nullptr))
        if (GetDlgItem(child, id)) return child;
    return nullptr;
}

TEST_F(ViewerHistoryPortWindowTest, TheWindowsOptionsStoreThePermissionsChangedInThePortsNames) {
    ViewerHistoryPort port(skype.Get(), TheHistoryWindow());
    port.SetServices(MakeViewerServices(port.Names()));
    HANDLE thread = port.Start(Params());
    ASSERT_NE(thread, nullptr);
    ASSERT_NE(WaitForWindow(thread), nullptr) << "the history window did not show";
    ASSERT_TRUE(port.Flags().IsAllowed(L"alice"));

    auto shown = std::make_shared<std::promise<std::vector<std::wstring>>>();
    std::future<std::vector<std::wstring>> titles = shown->get_future();
    ASSERT_TRUE(history_window::testing::RunOnWindow([shown](CHistoryWindow& window) {
        winui::testing::DialogDismisser dismisser([](HWND dialog) {
            HWND page = PageWith(dialog, IDC_USER_LIST);
            if (!page) return winui::testing::DialogDismisser::Step::Wait();
            HWND list = GetDlgItem(page, IDC_USER_LIST);
            for (int row = 0; row < ListView_GetItemCount(list); ++row) ListView_SetCheckState(list, row, FALSE);
            return winui::testing::DialogDismisser::Step::Command(IDOK);
        });
        SendMessageW(window.Handle(), WM_COMMAND, ID_OPTIONS, 0);
        shown->set_value(dismisser.Seen());
    }));
    ASSERT_EQ(titles.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the Options command hung";
    EXPECT_EQ(titles.get().size(), 1u) << "the Options dialog did not open";
    EXPECT_FALSE(port.Flags().IsAllowed(L"alice"));
    EXPECT_EQ(history.Value(L"select is_allowed from UsersAllowHistory where name = 'alice'"), L"0");

    port.RequestClose();
    EXPECT_EQ(winui::WaitPumping({thread}, 30000), WAIT_OBJECT_0) << "the window's thread did not end";
    CloseHandle(thread);
}

}  // namespace

namespace {

// One new message of a delivery: its id, its conversation (10 Alice's, 14
// Carol's) and its time as seconds after Alice's newest message, or before
// her oldest with `beforeOldest`; `deleted` stores it deleted.
struct NewMessage {
    int id;
    int conversation;
    std::int64_t offset;
    bool beforeOldest = false;
    bool deleted = false;
};
using Delivery = std::vector<NewMessage>;

// Alice's newest and oldest visible message times.
struct AliceTimes {
    std::int64_t newest;
    std::int64_t oldest;
};

AliceTimes AliceTimesOf(const std::wstring& history) {
    return {std::stoll(testsupport::QueryHistoryValue(
                history, L"select max(skype_timestamp) from Messages where conv_id = 10 and isdeleted is null")),
            std::stoll(testsupport::QueryHistoryValue(
                history, L"select min(skype_timestamp) from Messages where conv_id = 10 and isdeleted is null"))};
}

// Stores the messages as one copy writes them: in the order given, whatever
// their times.
void StoreNewMessages(const std::wstring& history, const Delivery& messages, const AliceTimes& alice) {
    for (const NewMessage& m : messages) {
        const std::int64_t time = m.beforeOldest ? alice.oldest - m.offset : alice.newest + m.offset;
        testsupport::ExecuteHistorySql(
            history, L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date, "
                     L"type, isdeleted) values ('new', " + std::to_wstring(m.conversation) + L", " +
                        (m.conversation == 10 ? L"2" : L"4") + L", " + std::to_wstring(m.id) + L", " +
                        std::to_wstring(time) + L", " +
                        std::to_wstring(time / statementstest::kDay * statementstest::kDay) + L", 61, " +
                        (m.deleted ? L"1" : L"null") + L")");
    }
}

// The test thread in the multithreaded apartment, as the server's watcher.
struct ComScope {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ~ComScope() {
        if (SUCCEEDED(result)) CoUninitialize();
    }
};

EventsHandler::Setup SinkSetup(fakemessenger::Ptr<plugintest::EventSourceSkype>& account, ViewerHistoryPort& port,
                               DBEvents& dbEvents) {
    EventsHandler::Setup setup;
    setup.account = winlib::ComPtr<ISkype>(account.Get());
    setup.userHandle = L"me";
    setup.port = &port;
    setup.dbEvents = &dbEvents;
    setup.onAttachment = [](long) {};
    return setup;
}

// The history window on Alice's conversation, opened through the port with
// the real event sink on the account, as the plug-in opens it; closed when
// this goes.
struct AliceWindow {
    explicit AliceWindow(ShowHistoryParams params)
        : account(plugintest::MakeEventSourceSkype(L"me", params.dbPath)),
          port(account.Get(), TheHistoryWindow()),
          handler(SinkSetup(account, port, dbEvents)) {
        params.users = {L"alice"};
        thread = port.Start(params);
    }
    ~AliceWindow() {
        if (!thread) return;
        port.RequestClose();
        EXPECT_EQ(winui::WaitPumping({thread}, 30000), WAIT_OBJECT_0) << "the window's thread did not end";
        CloseHandle(thread);
    }
    // The mirror's event for the messages first < id <= last.
    HRESULT Announce(long first, long last) {
        return account->FireOnMtaThread(37, {winlib::Variant(first), winlib::Variant(last)});
    }

    fakemessenger::Ptr<plugintest::EventSourceSkype> account;
    ViewerHistoryPort port;
    DBEvents dbEvents;
    EventsHandler handler;
    HANDLE thread = nullptr;
};

// The grid of Alice's list once the window shows her newest message; null,
// with the reason added as a failure, when it does not.
HWND ShownAliceGrid(const AliceWindow& window) {
    if (!window.thread) {
        ADD_FAILURE() << "the history window's thread did not start";
        return nullptr;
    }
    const std::optional<HWND> grid = AskWindow<HWND>([](CHistoryWindow& window) { return window.Grid().Handle(); });
    if (!grid) {
        ADD_FAILURE() << "the history window did not answer";
        return nullptr;
    }
    if (DrawnOnceShown(*grid, 1059).empty()) {
        ADD_FAILURE() << "Alice's newest message was not shown";
        return nullptr;
    }
    return *grid;
}

// Alice's visible messages from the grid's first row on, by (time, row id):
// the loaded range the list must equal.
std::vector<int> StoredFrom(const std::wstring& history, int firstShown) {
    std::vector<int> ids;
    for (const auto& row : testsupport::QueryHistoryDb(
             history,
             L"select m.skype_id from Messages m, Messages f where f.skype_id = " + std::to_wstring(firstShown) +
             L" and m.conv_id = 10 and m.isdeleted is null and (m.skype_timestamp > f.skype_timestamp or "
             L"(m.skype_timestamp = f.skype_timestamp and m.id >= f.id)) order by m.skype_timestamp, m.id"))
        ids.push_back(std::stoi(row[0]));
    return ids;
}

// The last rows of a list, where a delivery's messages go.
std::vector<int> Tail(const std::vector<int>& ids) {
    return std::vector<int>(ids.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(ids.size(), 6)), ids.end());
}

// Once the window has run the event's work (posted to it before this
// question): Alice's list holds every stored message from its first row on,
// in the order of (time, id), and the view, at the list's end when the
// window opened, shows the newest.
void ExpectAliceListHoldsTheStore(const std::wstring& history, HWND grid) {
    ASSERT_TRUE(AskWindow<bool>([](CHistoryWindow&) { return true; })) << "the window did not answer";
    const auto report = grid_report::testing::AskGridReport(grid);
    ASSERT_TRUE(report);
    ASSERT_FALSE(report->rowIds.empty());
    const std::vector<int> stored = StoredFrom(history, report->rowIds.front());
    EXPECT_EQ(report->rowIds, stored) << "listed last " << testing::PrintToString(Tail(report->rowIds))
                                      << ", stored last " << testing::PrintToString(Tail(stored));
    // What the user sees: a paint draws the newest row last.
    const std::vector<int> drawn = DrawnOnceShown(grid, report->rowIds.back());
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back(), report->rowIds.back()) << "the view did not follow the newest";
}

}  // namespace

// The mirror's event reaches the open window through the real event sink,
// port and cache. Each delivery stores its messages (as one copy writes
// them: in id order, whatever their times) and raises one event for their
// ids (or one copy stores them all and raises an event per range); after
// each, Alice's list holds every stored message from its first row on, in
// the order of (time, id), and the view, at the list's end when the window
// opened, shows the newest.
TEST_F(ViewerHistoryPortWindowTest, EveryDeliveredMessageTakesItsPlaceWhateverTheOrderOfItsId) {
    using statementstest::kHour;
    struct Case {
        const char* name;
        std::vector<Delivery> deliveries;
        // One copy stores every delivery's messages before the first event
        // (its ranges go out one after another): the list equals the store
        // once the last has come.
        bool oneCopy = false;
    };
    const Case cases[] = {
        {"a higher id with an earlier time, then one more", {{{6001, 10, 2 * kHour}, {6002, 10, kHour}},
                                                              {{6003, 10, 3 * kHour}}}},
        {"equal times and a higher id earlier still", {{{6001, 10, kHour}, {6002, 10, kHour}, {6003, 10, 60}},
                                                       {{6004, 10, kHour}, {6005, 10, 2 * kHour}}}},
        {"one older than the loaded range", {{{6001, 10, kHour, true}, {6002, 10, kHour}}, {{6003, 10, 2 * kHour}}}},
        {"one of another conversation between", {{{6001, 10, 2 * kHour}, {6002, 14, kHour}, {6003, 10, kHour}},
                                                 {{6004, 10, 3 * kHour}}}},
        {"one inside the loaded range", {{{6001, 10, -30 * kHour}, {6002, 10, kHour}}, {{6003, 10, -31 * kHour}}}},
        {"one copy's two ranges, the first one's message after the second one's",
         {{{6001, 10, 2 * kHour}}, {{6002, 10, kHour}, {6003, 10, 3 * kHour}}}, true},
    };
    const ComScope comScope;
    const AliceTimes alice = AliceTimesOf(history.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history.Execute(L"delete from Messages where skype_id > 6000");
        AliceWindow window(Params());
        const HWND grid = ShownAliceGrid(window);
        ASSERT_NE(grid, nullptr);

        if (c.oneCopy)
            for (const Delivery& messages : c.deliveries) StoreNewMessages(history.Path(), messages, alice);
        std::size_t delivery = 0;
        for (const Delivery& messages : c.deliveries) {
            SCOPED_TRACE("delivery " + std::to_string(++delivery));
            if (!c.oneCopy) StoreNewMessages(history.Path(), messages, alice);
            ASSERT_EQ(window.Announce(messages.front().id - 1, messages.back().id), S_OK);
            if (c.oneCopy && delivery < c.deliveries.size()) continue;
            ExpectAliceListHoldsTheStore(history.Path(), grid);
        }
    }
}

// A copy whose event was lost (the mirror's look at what it brought failed,
// so its message copied after higher ids is named by no event, and its new
// ids only by the next copy's) is made good by the next event, through the
// real event sink, port and window: the lost messages take their places in
// Alice's list, and the messages after them are shown at once, not held back
// behind a stored row the window was never given.
TEST_F(ViewerHistoryPortWindowTest, AMessageWhoseEventWasLostComesWithTheNextEventInItsPlace) {
    using statementstest::kHour;
    struct Copy {
        Delivery messages;
        // The ids the mirror's event names, first < id <= last; none: lost.
        std::optional<std::pair<long, long>> event;
    };
    struct Case {
        const char* name;
        std::vector<Copy> copies;
    };
    const auto lost = std::nullopt;
    const Case cases[] = {
        {"a late message after the newest row, then two new ones",
         {{{{6002, 10, kHour}}, std::pair{6000L, 6002L}},
          {{{6001, 10, 2 * kHour}}, lost},
          {{{6003, 10, 3 * kHour}}, std::pair{6002L, 6003L}},
          {{{6004, 10, 4 * kHour}}, std::pair{6003L, 6004L}}}},
        {"a late message inside the loaded range",
         {{{{6002, 10, kHour}}, std::pair{6000L, 6002L}},
          {{{6001, 10, -30 * kHour}}, lost},
          {{{6003, 10, 2 * kHour}}, std::pair{6002L, 6003L}}}},
        {"the lost copy's new message named again by the next copy's event",
         {{{{6003, 10, kHour}}, std::pair{6000L, 6003L}},
          {{{6001, 10, 2 * kHour}, {6004, 10, 3 * kHour}}, lost},
          {{{6005, 10, 4 * kHour}}, std::pair{6003L, 6005L}},
          {{{6006, 10, 5 * kHour}}, std::pair{6005L, 6006L}}}},
        {"a deleted row and a message of another conversation in the lost copy",
         {{{{6003, 10, kHour}}, std::pair{6000L, 6003L}},
          {{{6001, 10, 2 * kHour, false, true}, {6002, 14, 2 * kHour}}, lost},
          {{{6004, 10, 3 * kHour}}, std::pair{6003L, 6004L}}}},
    };
    const ComScope comScope;
    const AliceTimes alice = AliceTimesOf(history.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history.Execute(L"delete from Messages where skype_id > 6000");
        AliceWindow window(Params());
        const HWND grid = ShownAliceGrid(window);
        ASSERT_NE(grid, nullptr);
        std::size_t copy = 0;
        for (const Copy& step : c.copies) {
            SCOPED_TRACE("copy " + std::to_string(++copy));
            StoreNewMessages(history.Path(), step.messages, alice);
            if (!step.event) continue;
            ASSERT_EQ(window.Announce(step.event->first, step.event->second), S_OK);
            ExpectAliceListHoldsTheStore(history.Path(), grid);
        }
    }
}

namespace {

// Serves this thread's messages until `done` (bounded: false after a minute).
bool PumpUntil(const std::function<bool()>& done) { return winui::testing::PumpUntil(done, 60000); }

// The plug-in object's port: the real one, counting the reloads of the
// whole history asked for on the thread that made it (the plug-in's main
// thread), and the readings of the conversations again asked for anywhere.
class CountedReloads : public HistoryWindowPort {
public:
    explicit CountedReloads(HistoryWindowPort& port) : m_port(port) {}
    HANDLE Start(const ShowHistoryParams& params) override { return m_port.Start(params); }
    void Activate() override { m_port.Activate(); }
    void SelectUsers(const std::vector<std::wstring>& users) override { m_port.SelectUsers(users); }
    void AddConversations(const std::vector<int>& ids) override { m_port.AddConversations(ids); }
    void AddMessages(const std::vector<MessageRecord>& records) override { m_port.AddMessages(records); }
    void ReloadData(Reload what) override {
        m_port.ReloadData(what);
        if (what == Reload::Conversations) ++m_conversations;
        // The users tree comes last of the three.
        if (what == Reload::Users && GetCurrentThreadId() == m_thread) ++m_wholeHistory;
    }
    void RequestClose() override { m_port.RequestClose(); }
    int WholeHistory() const { return m_wholeHistory; }
    int Conversations() const { return m_conversations; }

private:
    HistoryWindowPort& m_port;
    const DWORD m_thread = GetCurrentThreadId();
    std::atomic<int> m_wholeHistory{0};
    std::atomic<int> m_conversations{0};
};

// The plug-in object of the account "me", made on this thread, with the real
// history window behind its port; its history and that of a second account
// "other" (its main.db beside it) are the populated one. %APPDATA% is set
// inside the process.
struct PluginWithWindow {
    PluginWithWindow() {
        CreateDirectoryW(Other().c_str(), nullptr);
        CreateDirectoryW((Other() + L"Kelvarin").c_str(), nullptr);
        statementstest::CreatePopulatedHistory(HistoryOf(appData.Account()));
        statementstest::CreatePopulatedHistory(HistoryOf(Other()));
        QuennelEnvironment environment;
        environment.port = &reloads;
        environment.moduleFolder = std::wstring(KELVARIN_BIN_DIR) + L"\\";
        environment.notices = notices;
        object = Quennel::Create(account.Get(), environment);
    }
    ~PluginWithWindow() {
        // Within a bound: the object's end waits for the window as long as it takes.
        reloads.RequestClose();
        EXPECT_TRUE(PumpUntil([] { return !TheHistoryWindow().IsOpen(); })) << "the history window did not close";
    }
    static std::wstring HistoryOf(const std::wstring& account) { return account + L"Kelvarin\\tovralin.db"; }
    std::wstring Other() const { return dir.Path() + L"AppData\\Skype\\other\\"; }

    // Opens the window on Alice's conversation: its grid once it shows her
    // newest message in `history`; null, with the reason added as a failure,
    // when it does not.
    HWND OpenAlice(const std::wstring& history) {
        object->OpenHistory({L"alice"});
        return ShownAlice(history);
    }
    HWND ShownAlice(const std::wstring& history) {
        const std::optional<HWND> grid = AskWindow<HWND>([](CHistoryWindow& window) { return window.Grid().Handle(); });
        if (!grid) {
            ADD_FAILURE() << "the history window did not answer";
            return nullptr;
        }
        const int newest = std::stoi(testsupport::QueryHistoryValue(
            history, L"select skype_id from Messages where conv_id = 10 and isdeleted is null "
                     L"order by skype_timestamp desc, id desc limit 1"));
        const std::vector<int> drawn = DrawnOnceShown(*grid, newest);
        if (std::find(drawn.begin(), drawn.end(), newest) == drawn.end()) {
            ADD_FAILURE() << "Alice's newest message " << newest << " was not shown";
            return nullptr;
        }
        return *grid;
    }
    // The mirror's event for the messages first < id <= last, on a thread of
    // the multithreaded apartment as the server's watcher raises it.
    HRESULT Announce(long first, long last) {
        return account->FireOnMtaThread(37, {winlib::Variant(first), winlib::Variant(last)});
    }
    HRESULT Attachment(long status) {
        return account->FireOnMtaThread(4, {winlib::Variant(std::wstring(L"me")), winlib::Variant(status)});
    }
    bool Told(const std::wstring& words) const {
        for (const auto& box : boxes.Calls())
            if (box.text.find(words) != std::wstring::npos) return true;
        return false;
    }

    testsupport::TempDir dir;
    plugintest::TestAppData appData{dir.Path()};
    testsupport::FakeMessageBoxes boxes;
    fakemessenger::Ptr<plugintest::EventSourceSkype> account =
        plugintest::MakeEventSourceSkype(L"me", appData.Account() + L"main.db");
    ViewerHistoryPort port{account.Get(), TheHistoryWindow()};
    CountedReloads reloads{port};
    std::shared_ptr<NoticeBoxes> notices = std::make_shared<NoticeBoxes>();
    std::unique_ptr<Quennel> object;  // goes first: it closes the window
};

std::int64_t HighestRowId(const std::wstring& history) {
    return std::stoll(testsupport::QueryHistoryValue(history, L"select max(id) from Messages"));
}

}  // namespace

// The store comes to read another history under the event sink: another
// account's, signed in after the account went (the window, closed with it,
// is opened again), or a fresh history in place of the damaged file, with
// what could still be read in that taken over (the window stays open). Its
// row ids lie below the highest one the events had handed the window from
// the history before, and the next copy brings rows up to that and past it,
// all named by its event: each reaches the window once, as the event's rows
// (the window does not read the whole history again for them), so Alice's
// list holds every stored message from its first row on, in order.
TEST(PluginHistoryWindowTest, ACopyIntoAnotherHistoryReachesTheWindowWholeBelowTheOldMark) {
    using statementstest::kHour;
    enum class Change { AnotherAccount, FreshHistory };
    struct Case {
        const char* name;
        Change change;
    };
    const Case cases[] = {
        {"another account's history", Change::AnotherAccount},
        {"a fresh history in place of the damaged one", Change::FreshHistory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluginWithWindow plugin;
        ASSERT_TRUE(plugin.object) << "the plug-in object was not made";
        const std::wstring before = PluginWithWindow::HistoryOf(plugin.appData.Account());
        HWND grid = plugin.OpenAlice(before);
        ASSERT_NE(grid, nullptr);
        // The events hand the window rows above the history's highest one.
        StoreNewMessages(before, {{6001, 10, kHour}, {6002, 10, 2 * kHour}, {6003, 10, 3 * kHour}},
                         AliceTimesOf(before));
        ASSERT_EQ(plugin.Announce(6000, 6003), S_OK);
        ExpectAliceListHoldsTheStore(before, grid);
        const std::int64_t oldMark = HighestRowId(before);

        std::wstring after = before;
        const int reloads = plugin.reloads.WholeHistory();
        if (c.change == Change::AnotherAccount) {
            ASSERT_EQ(plugin.Attachment(3), S_OK);
            ASSERT_TRUE(PumpUntil([] { return !IsHistoryDbOpen(); })) << "the store stayed open";
            after = PluginWithWindow::HistoryOf(plugin.Other());
            plugin.account->dbPath = plugin.Other() + L"main.db";
            plugin.account->currentUser = fakemessenger::MakeUser(L"other", L"Other");
            ASSERT_EQ(plugin.Attachment(4), S_OK);
            ASSERT_TRUE(PumpUntil([&] { return plugin.reloads.WholeHistory() > reloads; }))
                << "the sign-in was not handled";
            ASSERT_EQ(GetDbPath(), after);
            grid = plugin.OpenAlice(after);
        } else {
            // The page of the newest rows is lost; the mirror finds the damage.
            const testsupport::MessagesLeaf lost = testsupport::ScribbleMessagesLeafHolding(before, oldMark);
            SCOPED_TRACE("rows " + std::to_string(lost.lowest) + " to " + std::to_string(lost.highest) + " lost");
            ASSERT_TRUE(history_damage_signal::Raise());
            // The window reloads when the fresh history is made and when the
            // take-over has gone in.
            ASSERT_TRUE(PumpUntil([&] {
                return plugin.Told(L"taken over into the new history") && plugin.reloads.WholeHistory() >= reloads + 2;
            })) << "the damaged history was not set aside and taken over";
            grid = plugin.ShownAlice(after);
        }
        ASSERT_NE(grid, nullptr);
        const std::int64_t highest = HighestRowId(after);
        ASSERT_LT(highest, oldMark) << "row ids of the history read now lie below those handed over before";

        // One copy brings rows up to the old mark and one past it.
        Delivery copy;
        for (int i = 0; i <= oldMark - highest; ++i) copy.push_back({6004 + i, 10, (i + 1) * kHour});
        StoreNewMessages(after, copy, AliceTimesOf(after));
        const int readings = plugin.reloads.Conversations();
        ASSERT_EQ(plugin.Announce(6003, copy.back().id), S_OK);
        EXPECT_EQ(plugin.reloads.Conversations(), readings)
            << "the window read the whole history again rather than take the copy's rows";
        ExpectAliceListHoldsTheStore(after, grid);
    }
}

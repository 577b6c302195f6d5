// The history window's thread: one window per process, other threads'
// calls carried over as copies, start rules and closing.
#include "HistoryWindowThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "AllowHistoryFlags.h"
#include "CacheNames.h"
#include "DialogDismisser.h"
#include "EngineTestSupport.h"
#include "FakeMessenger.h"
#include "HistoryCache.h"
#include "HistoryWindow.h"
#include "HistoryWindowTestWorld.h"
#include "HistoryWindowTesting.h"
#include "MemoryIniFile.h"
#include "PopulatedHistory.h"
#include "SkypeInfo.h"
#include "StoreTestSupport.h"
#include "ViewerWindowResources.h"

namespace {

using namespace statementstest;
using namespace fakemessenger;
using winui::testing::DialogDismisser;

// Asks the window on its own thread; none when the window is gone or does
// not answer in time.
template <class T>
std::optional<T> Ask(std::function<T(CHistoryWindow&)> question, int seconds = 10) {
    auto answer = std::make_shared<std::promise<T>>();
    std::future<T> future = answer->get_future();
    if (!history_window::testing::RunOnWindow(
            [answer, question](CHistoryWindow& window) { answer->set_value(question(window)); }))
        return std::nullopt;
    if (future.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) return std::nullopt;
    try {
        return future.get();
    } catch (const std::future_error&) {
        return std::nullopt;  // dropped unrun
    }
}

// Asks until the answer satisfies `good` (bounded).
template <class T>
std::optional<T> AskUntil(std::function<T(CHistoryWindow&)> question, std::function<bool(const T&)> good) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::optional<T> answer;
    while (std::chrono::steady_clock::now() < end) {
        answer = Ask(question);
        if (answer && good(*answer)) return answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return answer;
}

class HistoryWindowThreadTest : public testing::Test {
protected:
    void SetUp() override {
        history_window::testing::SetSettingsOpener([this] { return m_world.Settings(); });
        m_start.sqliteFolder = enginetest::BinFolder();
        m_start.dbPath = m_history.Path();
    }
    void TearDown() override {
        StopWindow();
        history_window::testing::SetSettingsOpener(nullptr);
    }
    void StartWindow(const std::vector<std::wstring>& identities) {
        m_start.identities = identities;
        m_thread = history_window::Start(m_start);
        ASSERT_TRUE(m_thread);
    }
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

TEST_F(HistoryWindowThreadTest, CallsAfterCloseOnlyFreeTheirCopies) {
    StartWindow({L"alice"});
    StopWindow();
    auto held = std::make_shared<int>(1);
    EXPECT_FALSE(history_window::testing::RunOnWindow([held](CHistoryWindow&) {}));
    EXPECT_EQ(held.use_count(), 1) << "the copy was freed at once";
    MessageRecord record;
    record.messageId = 9999;
    history_window::AddMessage(record);
    history_window::SelectUsers({L"bob"});
    history_window::AddUser(L"bob");
    history_window::ReloadUsers();
    history_window::ReloadConversations();
    history_window::Activate();
    history_window::RequestClose();
    EXPECT_FALSE(history_window::IsOpen());
}

TEST_F(HistoryWindowThreadTest, AMessageFromAnotherThreadDuringADialogReachesTheCache) {
    StartWindow({L"alice"});
    ASSERT_TRUE(AskUntil<std::size_t>(Rows, [](const std::size_t& n) { return n > 0; }));
    const std::int64_t time = kAliceStart + 80 * kHour;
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
        DialogDismisser dismisser([&](HWND) {
            dialogUp = true;
            arrived = window.Grid().FindRowById(1101) != nullptr;
            return arrived ? DialogDismisser::Step::Command(IDCANCEL) : DialogDismisser::Step::Wait();
        });
        SendMessageW(window.Handle(), WM_COMMAND, ID_ABOUT, 0);
        seen->set_value(arrived);
    }));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!dialogUp && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(dialogUp) << "the About box did not open";
    history_window::AddMessage(record);
    ASSERT_EQ(seenDuringDialog.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(seenDuringDialog.get()) << "the dialog's loop ran the update";
    auto after = Ask<bool>([](CHistoryWindow& w) { return w.Grid().FindRowById(1101) != nullptr; });
    ASSERT_TRUE(after);
    EXPECT_TRUE(*after);
}

}  // namespace

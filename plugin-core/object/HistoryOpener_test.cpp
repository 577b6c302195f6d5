// Opening and closing the history window's thread through the port, with a
// stand-in window thread that a test can hold before its window exists.
#include "HistoryOpener.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "FakeHistoryPort.h"

using plugintest::FakeHistoryPort;

namespace {

constexpr auto kGenerous = std::chrono::seconds(60);

ShowHistoryParams Params(std::vector<std::wstring> users) {
    ShowHistoryParams params;
    params.dbPath = L"C:\\history\\tovralin.db";
    params.userHandle = L"me";
    params.users = std::move(users);
    return params;
}

// Runs Close on another thread so a hang fails the test instead of stopping it.
bool ClosesInTime(HistoryOpener& opener) {
    auto done = std::async(std::launch::async, [&] { opener.Close(); });
    return done.wait_for(kGenerous) == std::future_status::ready;
}

TEST(HistoryOpenerTest, StartsAThreadActivatesARunningOneAndReplacesAFinishedOne) {
    struct Case {
        const char* what;
        bool runningBefore;
        bool finishedBefore;
        std::vector<std::wstring> users;
        std::vector<std::string> calls;  // after the setup's calls
    } cases[] = {
        {"none yet", false, false, {}, {"start"}},
        {"running, no users", true, false, {}, {"activate"}},
        {"running, with users", true, false, {L"alice"}, {"select", "activate"}},
        {"finished", true, true, {L"bob"}, {"start"}},
    };
    for (const Case& c : cases) {
        FakeHistoryPort port;
        HistoryOpener opener(port);
        if (c.runningBefore) opener.Open(Params({}));
        if (c.finishedBefore) {
            ASSERT_TRUE(ClosesInTime(opener)) << c.what;
        }
        const size_t before = port.Calls().size();
        opener.Open(Params(c.users));
        const auto calls = port.Calls();
        std::vector<std::string> names;
        for (size_t i = before; i < calls.size(); ++i) names.push_back(calls[i].what);
        EXPECT_EQ(names, c.calls) << c.what;
        if (c.calls.front() == "select") {
            EXPECT_EQ(calls[before].users, c.users) << c.what;
        }
        EXPECT_TRUE(opener.IsRunning()) << c.what;
        ASSERT_TRUE(ClosesInTime(opener)) << c.what;
        EXPECT_FALSE(opener.IsRunning()) << c.what;
    }
}

TEST(HistoryOpenerTest, OpeningsFromOtherThreadsLeaveAStartingThreadsParametersAlone) {
    FakeHistoryPort port;
    HistoryOpener opener(port);
    port.HoldBeforeWindow();
    opener.Open(Params({L"alice"}));
    std::thread first([&] { opener.Open(Params({L"bob"})); });
    std::thread second([&] { opener.Open(Params({L"carol", L"dave"})); });
    first.join();
    second.join();
    port.ReleaseHold();
    ASSERT_TRUE(ClosesInTime(opener));
    ASSERT_EQ(port.SeenByThreads().size(), 1u);
    EXPECT_EQ(port.SeenByThreads()[0].users, std::vector<std::wstring>{L"alice"});
    EXPECT_EQ(port.SeenByThreads()[0].dbPath, L"C:\\history\\tovralin.db");
    EXPECT_EQ(port.Starts(), 1);
}

TEST(HistoryOpenerTest, RepeatedOpeningsKeepNoHandleOfFinishedThreads) {
    FakeHistoryPort port;
    HistoryOpener opener(port);
    // One round first, so lazily made handles of the runtime are counted.
    opener.Open(Params({}));
    ASSERT_TRUE(ClosesInTime(opener));
    DWORD before = 0;
    GetProcessHandleCount(GetCurrentProcess(), &before);
    for (int round = 0; round < 50; ++round) {
        opener.Open(Params({}));
        ASSERT_TRUE(ClosesInTime(opener)) << round;
    }
    DWORD after = 0;
    GetProcessHandleCount(GetCurrentProcess(), &after);
    EXPECT_LT(after, before + 10) << "one handle kept per opening";
    EXPECT_EQ(port.Starts(), 51);
}

TEST(HistoryOpenerTest, AClosingWaitsForAThreadThatHasNoWindowYet) {
    FakeHistoryPort port;
    HistoryOpener opener(port);
    port.HoldBeforeWindow();
    opener.Open(Params({}));
    auto closing = std::async(std::launch::async, [&] { opener.Close(); });
    // The request is made before the window exists; the thread sees it once
    // its window is there.
    for (int i = 0; i < 6000 && port.Names().back() != "close"; ++i) Sleep(10);
    ASSERT_EQ(port.Names().back(), "close");
    EXPECT_EQ(closing.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    port.ReleaseHold();
    ASSERT_EQ(closing.wait_for(kGenerous), std::future_status::ready) << "the closing never ended";
    EXPECT_FALSE(opener.IsRunning());
}

// A window on this thread that the closing window thread sends to.
class MainThreadWindow {
public:
    MainThreadWindow() {
        m_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~MainThreadWindow() { DestroyWindow(m_window); }
    HWND Handle() const { return m_window; }

private:
    HWND m_window;
};

TEST(HistoryOpenerTest, AClosingServesTheWindowThreadsMessagesToTheWaitingThread) {
    MainThreadWindow main;
    FakeHistoryPort port;
    bool answered = false;
    port.onClose = [&] {
        DWORD_PTR result = 0;
        answered = SendMessageTimeoutW(main.Handle(), WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 60000, &result) != 0;
    };
    HistoryOpener opener(port);
    opener.Open(Params({}));
    opener.Close();  // on this thread: it must serve the send to finish
    EXPECT_TRUE(answered);
}

}  // namespace

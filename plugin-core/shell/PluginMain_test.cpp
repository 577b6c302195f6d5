// The plug-in's shell as StartPlugin runs it, on a thread of the test,
// bound to the fake server library: attachment, failures, locks and the
// threads everything happens on.
#include "PluginMain.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <atomic>
#include <functional>
#include <thread>

#include "EventDispids.h"
#include "FakeServer.h"
#include "OnScopeExit.h"
#include "PluginState.h"
#include "SeamFakes.h"
#include "ShellTesting.h"
#include "SkypeEventHandler.h"
#include "TempDir.h"
#include "UniqueHandle.h"

namespace {

using shelltest::FakePluginObjects;
using shelltest::NotificationRecorder;
using shelltest::SettingsFolder;
using testsupport::FakeServer;

constexpr long kSuccess = 0, kPending = 1, kRefused = 2, kNotAvailable = 3, kAvailable = 4;

// Waits, checking every few milliseconds, until the condition holds; false
// when it did not within the time.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 20000) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!condition()) {
        if (GetTickCount64() >= end) return condition();
        Sleep(5);
    }
    return true;
}

// PluginMain::Run on a thread of its own, optionally in the multithreaded
// apartment already. Ends it with WM_CLOSE if it still runs at the end.
class RunningShell {
public:
    explicit RunningShell(std::wstring serverPath, bool inMta = false)
        : m_main(GetModuleHandleW(nullptr), std::move(serverPath)) {
        m_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this, inMta] {
            m_threadId = GetCurrentThreadId();
            if (inMta) CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            m_main.Run();
            if (inMta) m_comAfterwards = ComStillWorks();
            if (inMta) CoUninitialize();
            SetEvent(m_done);
        });
        m_started = WaitFor([this] { return m_main.Looping() || Ended(); });
    }
    ~RunningShell() {
        if (!Ended()) PostMessageW(m_main.TrayWindow(), WM_CLOSE, 0, 0);
        if (WaitForSingleObject(m_done, 30000) == WAIT_OBJECT_0) {
            m_thread.join();
        } else {
            ADD_FAILURE() << "the shell did not end";
            m_thread.detach();
        }
        CloseHandle(m_done);
    }

    bool Started() const { return m_started; }
    bool Ended() const { return WaitForSingleObject(m_done, 0) == WAIT_OBJECT_0; }
    bool WaitEnded(DWORD timeoutMs = 20000) const { return WaitForSingleObject(m_done, timeoutMs) == WAIT_OBJECT_0; }
    DWORD ThreadId() const { return m_threadId; }
    HWND Tray() const { return m_main.TrayWindow(); }
    int LastStatus() const { return m_main.LastAttachmentStatus(); }
    bool Bound() const { return m_main.Bound(); }
    bool ComAfterwards() const { return m_comAfterwards; }

private:
    static bool ComStillWorks() {
        // The system's global interface table, {00000323-0000-0000-C000-000000000046}.
        static const CLSID kGlobalInterfaceTable = {0x00000323, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
        IGlobalInterfaceTable* table = nullptr;
        const HRESULT hr = CoCreateInstance(kGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                            __uuidof(IGlobalInterfaceTable), reinterpret_cast<void**>(&table));
        if (table) table->Release();
        return SUCCEEDED(hr);
    }

    PluginMain m_main;
    HANDLE m_done;
    std::thread m_thread;
    std::atomic<DWORD> m_threadId{0};
    bool m_started = false;
    bool m_comAfterwards = false;
};

// The recorders of one run; a plug-in object left by the run goes before
// the recorder it reports to.
struct World {
    NotificationRecorder shell;
    FakePluginObjects objects;
    ~World() { plugin_state::ExchangePluginObject(nullptr).reset(); }
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings.SetCheckUpdates(false);
        m_settings.SetFirstRun(false);
        NewWorld();
    }
    void TearDown() override { m_world.reset(); }
    void NewWorld() {
        m_world.reset();
        m_world = std::make_unique<World>();
    }

    // One account "alice" (user "alice.user"), attached and first online.
    int AddAlice(long status = kSuccess) {
        const int alice = m_server.AddAccount(L"alice", L"alice.user", status);
        m_server.SetFirstOnline(alice);
        return alice;
    }
    bool AllOnThread(DWORD thread) const {
        for (const auto& call : m_world->shell.Calls())
            if (call.thread != thread) return false;
        for (const auto& event : m_world->objects.Events())
            if (event.thread != thread) return false;
        return true;
    }

    SettingsFolder m_settings;
    FakeServer m_server;
    std::unique_ptr<World> m_world;
    testsupport::FakeMessageBoxes m_boxes;
};

TEST_F(ShellTest, AttachmentTable) {
    struct Case {
        long status;
        std::vector<DWORD> calls;          // notification-area calls it adds
        std::vector<std::wstring> objects;  // plug-in object events it adds
        int lastStatus;
    } cases[] = {
        {kSuccess, {NIM_MODIFY}, {}, kSuccess},
        {kAvailable, {NIM_MODIFY}, {}, kSuccess},
        {kNotAvailable, {NIM_DELETE}, {L"deleted"}, kNotAvailable},
        {kPending, {}, {}, kPending},
    };
    for (bool onMta : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "status " << c.status << (onMta ? " from an MTA thread" : " from the test's thread"));
            m_server.Reset();
            NewWorld();
            const int alice = AddAlice();
            RunningShell shell(FakeServer::Path());
            ASSERT_TRUE(shell.Started());
            ASSERT_TRUE(shell.Bound());
            ASSERT_TRUE(WaitFor([&] { return m_world->shell.Count() == 1; }));
            EXPECT_EQ(m_world->shell.Messages(), std::vector<DWORD>{NIM_ADD});
            EXPECT_STREQ(m_world->shell.Calls()[0].data.szTip, L"Kelvarin(alice.user)");
            EXPECT_EQ(m_world->objects.Alive(), 1);
            EXPECT_EQ(shell.LastStatus(), kSuccess);
            const size_t callsBefore = m_world->shell.Count();
            const size_t objectsBefore = m_world->objects.Events().size();

            ASSERT_EQ(m_server.Fire(alice, skype_events::AttachmentStatus, L"alice", c.status, onMta), S_OK);
            // The status is stored once the event's handling is over.
            ASSERT_TRUE(WaitFor([&] {
                return m_world->shell.Count() == callsBefore + c.calls.size() && shell.LastStatus() == c.lastStatus;
            }));
            EXPECT_EQ(shell.LastStatus(), c.lastStatus);
            EXPECT_EQ(m_world->shell.Messages(callsBefore), c.calls);
            const auto what = m_world->objects.What();
            EXPECT_EQ(std::vector<std::wstring>(what.begin() + static_cast<long>(objectsBefore), what.end()), c.objects);
            EXPECT_TRUE(AllOnThread(shell.ThreadId())) << "work done off the tray's thread";
            EXPECT_FALSE(shell.Ended());
        }
    }
}

TEST_F(ShellTest, RefusalEndsThePlugInFromAnyThread) {
    for (bool onMta : {false, true}) {
        SCOPED_TRACE(onMta ? "from an MTA thread" : "from the test's thread");
        m_server.Reset();
        NewWorld();
        const int alice = AddAlice();
        const size_t boxesBefore = m_boxes.Calls().size();
        RunningShell shell(FakeServer::Path());
        ASSERT_TRUE(shell.Started());
        ASSERT_EQ(m_server.Fire(alice, skype_events::AttachmentStatus, L"alice", kRefused, onMta), S_OK);
        EXPECT_TRUE(shell.WaitEnded()) << "the refusal did not end the main loop";
        const auto boxes = m_boxes.Calls();
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        EXPECT_EQ(boxes.back().text,
                  L"Access is denied when attaching to Skype.\nPlease check rules in Skype API Access Control before "
                  L"using Kelvarin.");
        EXPECT_EQ(boxes.back().caption, L"Kelvarin");
        EXPECT_EQ(m_server.SinkCount(alice), 0) << "torn down after the loop";
        EXPECT_EQ(m_server.SinkCount(-1), 0);
    }
}

// The refusal's box is up: handling the refusal has returned, the tray goes
// on handling events, and the plug-in ends only once the box is answered.
TEST_F(ShellTest, TheRefusalsBoxHoldsNothingUpAndTheEndFollowsItsAnswer) {
    // Shared with the thread the box is on.
    struct Box {
        UniqueHandle answer{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        std::atomic<bool> up{false};
        std::atomic<DWORD> thread{0};
    };
    const auto box = std::make_shared<Box>();
    seams::SetMessageBoxHandler([box](HWND, const std::wstring&, const std::wstring&, UINT) {
        box->thread = GetCurrentThreadId();
        box->up = true;
        // A box on the tray's thread would hold its handling here until the bound.
        WaitForSingleObject(box->answer.Get(), 30000);
        return IDOK;
    });
    const int alice = AddAlice();
    {
        RunningShell shell(FakeServer::Path());
        // Answered however the test ends, before the shell is waited for.
        const OnScopeExit answer([&] { SetEvent(box->answer.Get()); });
        ASSERT_TRUE(shell.Started());
        ASSERT_EQ(m_server.Fire(alice, skype_events::AttachmentStatus, L"alice", kRefused, false), S_OK);
        ASSERT_TRUE(WaitFor([&] { return box->up.load(); })) << "no box";
        // The status is stored once the event's handling is over.
        EXPECT_TRUE(WaitFor([&] { return shell.LastStatus() == kRefused; })) << "the refusal waits for its box";
        EXPECT_NE(box->thread.load(), shell.ThreadId());
        // The tray still handles the account's events while the box is up.
        ASSERT_EQ(m_server.Fire(alice, skype_events::AttachmentStatus, L"alice", kPending, false), S_OK);
        EXPECT_TRUE(WaitFor([&] { return shell.LastStatus() == kPending; }))
            << "the tray stopped handling events before the box was answered";
        EXPECT_FALSE(shell.Ended()) << "the plug-in ended before the box was answered";
        SetEvent(box->answer.Get());
        EXPECT_TRUE(shell.WaitEnded()) << "the answer did not end the main loop";
    }
    seams::SetMessageBoxHandler(nullptr);
}

TEST_F(ShellTest, AttachCheckOfAnotherThreadsEventRunsOnTheTraysTimer) {
    const int alice = AddAlice();
    RunningShell shell(FakeServer::Path());
    ASSERT_TRUE(shell.Started());
    ASSERT_TRUE(WaitFor([&] { return m_world->shell.Count() == 1; }));
    const long before = m_server.Calls(L"AttachmentStatus");
    ASSERT_EQ(m_server.Fire(alice, skype_events::AttachmentStatus, L"alice", kSuccess, true), S_OK);
    // Once at once, once more when timer 1 fires 2000 ms later.
    EXPECT_TRUE(WaitFor([&] { return m_server.Calls(L"AttachmentStatus") >= before + 2; }))
        << "timer 1 never ran the attach check";
}

TEST_F(ShellTest, OnlineStatusOfTheRoot) {
    for (bool onMta : {false, true}) {
        SCOPED_TRACE(onMta ? "from an MTA thread" : "from the test's thread");
        m_server.Reset();
        NewWorld();
        const int alice = m_server.AddAccount(L"alice", L"alice.user", kSuccess);
        m_server.SetFirstOnline(-1);
        RunningShell shell(FakeServer::Path());
        ASSERT_TRUE(shell.Started());
        EXPECT_EQ(m_world->shell.Count(), 0u) << "no account, no icon";
        EXPECT_EQ(m_server.SinkCount(-1), 1);

        // 4 while nothing is followed: the root's first online account.
        m_server.SetFirstOnline(alice);
        ASSERT_EQ(m_server.Fire(-1, skype_coll_events::OnChangeOnlineStatus, L"alice", kAvailable, onMta), S_OK);
        ASSERT_TRUE(WaitFor([&] { return m_world->shell.Count() == 1; }));
        EXPECT_EQ(m_server.SinkCount(alice), 1);
        EXPECT_EQ(m_world->objects.Alive(), 1);

        // 3 for another handle, or the same in other letters: nothing.
        ASSERT_EQ(m_server.Fire(-1, skype_coll_events::OnChangeOnlineStatus, L"bob", kNotAvailable, onMta), S_OK);
        ASSERT_EQ(m_server.Fire(-1, skype_coll_events::OnChangeOnlineStatus, L"ALICE", kNotAvailable, onMta), S_OK);
        ASSERT_EQ(m_server.Fire(alice, skype_events::AttachmentStatus, L"alice", kPending, onMta), S_OK);
        ASSERT_TRUE(WaitFor([&] { return shell.LastStatus() == kPending; }));
        EXPECT_EQ(m_world->shell.Messages(), std::vector<DWORD>{NIM_ADD});
        EXPECT_EQ(m_server.SinkCount(alice), 1);

        // 3 for the followed handle: dropped.
        ASSERT_EQ(m_server.Fire(-1, skype_coll_events::OnChangeOnlineStatus, L"alice", kNotAvailable, onMta), S_OK);
        ASSERT_TRUE(WaitFor([&] { return m_world->shell.Count() == 2; }));
        EXPECT_EQ(m_world->shell.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_DELETE}));
        EXPECT_TRUE(WaitFor([&] { return m_server.SinkCount(alice) == 0 && m_world->objects.Alive() == 0; }));
        EXPECT_TRUE(AllOnThread(shell.ThreadId()));
    }
}

TEST_F(ShellTest, FailuresLeaveTheLoopRunningSilently) {
    const std::wstring sqlite = std::wstring(KELVARIN_BIN_DIR) + L"\\sqlite3.dll";
    struct Case {
        const char* what;
        std::wstring path;
        const wchar_t* failing;  // member failing every call
        bool noAccount;
        bool bound;
    } cases[] = {
        {"missing library", L"C:\\nowhere\\Relvabind.dll", nullptr, false, false},
        {"missing export", sqlite, nullptr, false, false},
        {"failing root", FakeServer::Path(), L"DllGetClassObjectWithoutReg", false, false},
        {"failing FirstOnlineSkype", FakeServer::Path(), L"FirstOnlineSkype", false, true},
        {"no online account", FakeServer::Path(), nullptr, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.Reset();
        NewWorld();
        const int alice = AddAlice();
        if (c.noAccount) m_server.SetFirstOnline(-1);
        if (c.failing) m_server.FailMember(c.failing, E_FAIL);
        const size_t boxesBefore = m_boxes.Calls().size();
        {
            RunningShell shell(c.path);
            ASSERT_TRUE(shell.Started()) << "the loop does not run";
            EXPECT_EQ(shell.Bound(), c.bound);
            HWND tray = shell.Tray();
            ASSERT_NE(tray, nullptr);
            EXPECT_EQ(PostMessageW(tray, WM_CLOSE, 0, 0), TRUE);
            EXPECT_TRUE(shell.WaitEnded()) << "WM_CLOSE did not end it";
        }
        EXPECT_EQ(m_world->shell.Count(), 0u) << "an icon without an account";
        EXPECT_EQ(m_boxes.Calls().size(), boxesBefore) << "a failure shown to the user";
        EXPECT_EQ(m_server.SinkCount(-1), 0);
        EXPECT_EQ(m_server.SinkCount(alice), 0);
    }
}

TEST_F(ShellTest, MemberFailingMidEventLeavesTheNextEventWorking) {
    const int alice = AddAlice();
    RunningShell shell(FakeServer::Path());
    ASSERT_TRUE(shell.Started());
    ASSERT_TRUE(WaitFor([&] { return m_world->shell.Count() == 1; }));
    m_server.FailMember(L"CurrentUser", E_FAIL, 1);
    ASSERT_EQ(m_server.Fire(alice, skype_events::AttachmentStatus, L"alice", kSuccess, true), S_OK);
    ASSERT_EQ(m_server.Fire(alice, skype_events::AttachmentStatus, L"alice", kNotAvailable, true), S_OK);
    ASSERT_TRUE(WaitFor([&] { return shell.LastStatus() == kNotAvailable; }));
    EXPECT_EQ(m_server.Calls(L"CurrentUser"), 3) << "start, the failed event's try, nothing for the last";
    EXPECT_EQ(m_world->shell.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_DELETE}));
    EXPECT_FALSE(shell.Ended());
}

TEST_F(ShellTest, CloseTearsDownBindingAndIcon) {
    const int alice = AddAlice();
    {
        RunningShell shell(FakeServer::Path());
        ASSERT_TRUE(shell.Started());
        ASSERT_TRUE(WaitFor([&] { return m_world->shell.Count() == 1; }));
        EXPECT_EQ(m_server.SinkCount(alice), 1);
        EXPECT_EQ(m_server.SinkCount(-1), 1);
        SendMessageTimeoutW(shell.Tray(), WM_CLOSE, 0, 0, SMTO_BLOCK, 20000, nullptr);
        ASSERT_TRUE(shell.WaitEnded());
        EXPECT_EQ(shell.Tray(), nullptr);
    }
    EXPECT_EQ(m_server.SinkCount(alice), 0);
    EXPECT_EQ(m_server.SinkCount(-1), 0);
    EXPECT_EQ(m_world->shell.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_DELETE}));
    EXPECT_EQ(m_world->objects.Alive(), 1) << "the plug-in object outlives the loop";
    EXPECT_EQ(m_world->objects.What(), (std::vector<std::wstring>{L"made", L"close history"}))
        << "an open history window is closed before the process ends";
}

TEST_F(ShellTest, TimerOneAttachesAndReportsRefusal) {
    const int alice = AddAlice();
    RunningShell shell(FakeServer::Path());
    ASSERT_TRUE(shell.Started());
    ASSERT_TRUE(WaitFor([&] { return m_world->shell.Count() == 1; }));

    // Not attached: the check asks to attach, which raises 0 on the tray's
    // own thread inside Attach.
    m_server.SetAccount(alice, L"alice", L"alice.user", kNotAvailable);
    m_server.SetAttachResult(alice, kSuccess, true);
    SendMessageTimeoutW(shell.Tray(), WM_TIMER, 1, 0, SMTO_BLOCK, 20000, nullptr);
    EXPECT_EQ(m_server.Calls(L"Attach"), 1);
    ASSERT_TRUE(WaitFor([&] { return m_world->shell.Count() == 2; }));
    EXPECT_EQ(m_world->shell.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY}));
    EXPECT_TRUE(AllOnThread(shell.ThreadId()));

    m_server.SetAccount(alice, L"alice", L"alice.user", kNotAvailable);
    m_server.SetAttachResult(alice, kRefused, false);
    SendMessageTimeoutW(shell.Tray(), WM_TIMER, 1, 0, SMTO_BLOCK, 20000, nullptr);
    EXPECT_TRUE(shell.WaitEnded()) << "a refused attachment ends the plug-in";
    ASSERT_FALSE(m_boxes.Calls().empty());
    EXPECT_EQ(m_boxes.Calls().back().caption, L"Kelvarin");
}

// Whether the attach lock can be taken by a thread other than the caller's.
BOOL WINAPI AttachLockIsFree() {
    std::atomic<bool> free{false};
    std::thread([&] {
        if (plugin_state::AttachLock().try_lock()) {
            plugin_state::AttachLock().unlock();
            free = true;
        }
    }).join();
    return free.load();
}

TEST_F(ShellTest, NoServerCallIsMadeUnderTheAttachLock) {
    m_server.SetProbe(AttachLockIsFree);
    const int alice = AddAlice();
    {
        RunningShell shell(FakeServer::Path());
        ASSERT_TRUE(shell.Started());
        ASSERT_TRUE(WaitFor([&] { return m_world->shell.Count() == 1; }));
        m_server.SetAccount(alice, L"alice", L"alice.user", kNotAvailable);
        m_server.SetAttachResult(alice, kSuccess, true);
        SendMessageTimeoutW(shell.Tray(), WM_TIMER, 1, 0, SMTO_BLOCK, 20000, nullptr);
        m_server.Fire(-1, skype_coll_events::OnChangeOnlineStatus, L"alice", kNotAvailable, true);
        ASSERT_TRUE(WaitFor([&] { return m_world->objects.Alive() == 0; }));
        m_server.Fire(-1, skype_coll_events::OnChangeOnlineStatus, L"alice", kAvailable, true);
        ASSERT_TRUE(WaitFor([&] { return m_world->objects.Alive() == 1; }));
    }
    EXPECT_GT(m_server.Calls(L"CurrentUser"), 2);
    EXPECT_GT(m_server.Calls(L"Attach"), 0);
    EXPECT_EQ(m_server.ProbeViolations(), 0) << "a server call under the attach lock";
}

TEST_F(ShellTest, LibraryOfThatNameInTheCurrentFolderIsNotLoaded) {
    testsupport::TempDir planted;
    const std::wstring copy = planted.File(L"Relvabind.dll");
    ASSERT_TRUE(CopyFileW(FakeServer::Path().c_str(), copy.c_str(), FALSE));
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(planted.Path().c_str()));
    {
        RunningShell shell(DefaultServerPath());
        ASSERT_TRUE(shell.Started());
        EXPECT_FALSE(shell.Bound());
    }
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(GetModuleHandleW(copy.c_str()), nullptr) << "the planted library was loaded";
    std::wstring expected(MAX_PATH, L'\0');
    expected.resize(GetModuleFileNameW(nullptr, expected.data(), MAX_PATH));
    expected.resize(expected.find_last_of(L'\\') + 1);
    EXPECT_EQ(DefaultServerPath(), expected + L"Relvabind.dll");
}

TEST_F(ShellTest, ComStaysUsableOnAThreadAlreadyInTheMta) {
    AddAlice();
    RunningShell shell(FakeServer::Path(), true);
    ASSERT_TRUE(shell.Started());
    PostMessageW(shell.Tray(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(shell.WaitEnded());
    EXPECT_TRUE(shell.ComAfterwards()) << "COM gone from the thread after the plug-in ran on it";
}

}  // namespace

/*
 * Tests MessageLoop with MapWindow windows, whose map routes each message to a lambda. The tests
 * cover filter order against dispatch, when idle handlers run, accelerators decided by the
 * thread's keyboard state, and the per-thread loop map across two threads. Each Run is bounded by
 * a QuitGuard.
 */
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "TestWindows.h"

namespace {

using winui::Message;
using winui::MessageLoop;
using winui::testing::MapWindow;

// Records only WM_APP and above, so system messages during the test do not disturb the expected
// lists, and consumes the single number in `consume`.
struct RecordingFilter : winui::MessageFilter {
    UINT consume = 0;
    std::vector<UINT> seen;
    bool PreTranslateMessage(MSG& message) override {
        if (message.message >= WM_APP) seen.push_back(message.message);
        return message.message == consume;
    }
};

// Answering false means it runs again only after a message re-arms the idle phase.
struct CallbackIdle : winui::IdleHandler {
    std::function<void(int)> onIdle;
    int calls = 0;
    bool OnIdle() override {
        onIdle(++calls);
        return false;
    }
};

// Ends a loop that a broken test would leave running.
struct QuitGuard {
    // A thread timer (no window) posts quit with -99 after ten seconds, so a broken test ends with
    // a wrong exit code instead of hanging; the destructor kills it.
    UINT_PTR timer = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(-99); });
    ~QuitGuard() { KillTimer(nullptr, timer); }
};

TEST(MessageLoop, FiltersComeFirstAndIdleHandlersRunWhenTheQueueIsEmpty) {
    MessageLoop loop;
    MapWindow window;
    std::vector<UINT> reached;
    window.map.On(WM_APP + 1, [&](Message& m) -> LRESULT { return reached.push_back(m.message), 0; })
        .On(WM_APP + 2, [&](Message& m) -> LRESULT { return reached.push_back(m.message), 0; });
    ASSERT_TRUE(window.CreateMessageOnly());
    RecordingFilter filter;
    filter.consume = WM_APP + 1;
    loop.AddFilter(&filter);
    CallbackIdle idle;
    // The first idle call posts two messages. The filter consumes WM_APP + 1, and WM_APP + 2
    // reaches the window. Both messages re-arm idle, so the second call posts quit and Run answers
    // 3.
    idle.onIdle = [&](int call) {
        if (call == 1) {
            PostMessageW(window.Handle(), WM_APP + 1, 0, 0);
            PostMessageW(window.Handle(), WM_APP + 2, 0, 0);
        } else {
            PostQuitMessage(3);
        }
    };
    loop.AddIdleHandler(&idle);
    QuitGuard guard;
    EXPECT_EQ(loop.Run(), 3);
    EXPECT_EQ(reached, std::vector<UINT>{WM_APP + 2}) << "the filter consumed the first";
    EXPECT_EQ(filter.seen, (std::vector<UINT>{WM_APP + 1, WM_APP + 2}));
    EXPECT_EQ(idle.calls, 2) << "once before the two messages, once after both";
    loop.RemoveFilter(&filter);
    loop.RemoveIdleHandler(&idle);
}

TEST(MessageLoop, AcceleratorTranslatedWithTheKeyStateSet) {
    MessageLoop loop;
    MapWindow window;
    std::vector<UINT> commands;
    int plainKeys = 0;
    window.map.On(WM_COMMAND, [&](Message& m) -> LRESULT {
        commands.push_back(m.CommandId());
        PostQuitMessage(0);
        return 0;
    });
    window.map.On(WM_KEYDOWN, [&](Message&) -> LRESULT {
        ++plainKeys;
        return 0;
    });
    ASSERT_TRUE(window.CreateTopLevel());
    // Ctrl+F, as a virtual key, maps to command 0x800F.
    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'F', 0x800F}};
    winui::AcceleratorFilter accelerators(window.Handle(), CreateAcceleratorTableW(keys, 1));
    loop.AddFilter(&accelerators);

    // F alone reaches the window as a key; then, once that is through, Ctrl
    // goes down and F again becomes the command.
    BYTE state[256] = {};
    // TranslateAcceleratorW checks Ctrl in the thread's keyboard state rather than in the posted
    // message, so the test sets that state directly.
    GetKeyboardState(state);
    state[VK_CONTROL] = 0;
    SetKeyboardState(state);
    PostMessageW(window.Handle(), WM_KEYDOWN, 'F', 0x00210001);
    // WM_APP is posted after the first F, so its handler presses Ctrl only once that key has been
    // dispatched. The handler is added before Run, so it is in place when WM_APP arrives.
    PostMessageW(window.Handle(), WM_APP, 0, 0);
    window.map.On(WM_APP, [&](Message&) -> LRESULT {
        state[VK_CONTROL] = 0x80;
        SetKeyboardState(state);
        PostMessageW(window.Handle(), WM_KEYDOWN, 'F', 0x00210001);
        return 0;
    });
    QuitGuard guard;
    EXPECT_EQ(loop.Run(), 0);
    // Ctrl is released again so later tests start from a plain keyboard state.
    state[VK_CONTROL] = 0;
    SetKeyboardState(state);
    EXPECT_EQ(commands, std::vector<UINT>{0x800F});
    // Only the first F arrived as WM_KEYDOWN; the second became WM_COMMAND.
    EXPECT_EQ(plainKeys, 1);
    loop.RemoveFilter(&accelerators);
}

TEST(MessageLoop, LoopsOfTwoThreadsAreKeptApart) {
    MessageLoop mine;
    EXPECT_EQ(MessageLoop::ForCurrentThread(), &mine);
    {
        MessageLoop second;  // a second loop on one thread is not entered
        EXPECT_EQ(MessageLoop::ForCurrentThread(), &mine);
    }
    EXPECT_EQ(MessageLoop::ForCurrentThread(), &mine) << "and leaving it does not remove the first";

    std::atomic<DWORD> otherThread{0};
    std::atomic<HWND> otherWindow{nullptr};
    std::atomic<MessageLoop*> otherLoop{nullptr};
    RecordingFilter otherFilter;
    // The other thread builds its own loop, window and filter. otherThread is stored last, so once
    // the main thread sees it set, the loop and window are published too.
    std::thread other([&] {
        MessageLoop loop;
        MapWindow window;
        window.map.On(WM_APP + 5, [](Message&) -> LRESULT {
            PostQuitMessage(5);
            return 0;
        });
        window.CreateMessageOnly(L"WinuiTestOtherThread");
        loop.AddFilter(&otherFilter);
        otherLoop = &loop;
        otherWindow = window.Handle();
        otherThread = GetCurrentThreadId();
        QuitGuard guard;
        loop.Run();
        loop.RemoveFilter(&otherFilter);
    });
    while (!otherThread) Sleep(1);
    EXPECT_EQ(MessageLoop::Find(otherThread), otherLoop.load());
    EXPECT_NE(MessageLoop::Find(otherThread), &mine);

    RecordingFilter myFilter;
    mine.AddFilter(&myFilter);
    MapWindow window;
    window.map.On(WM_APP + 4, [](Message&) -> LRESULT {
        PostQuitMessage(4);
        return 0;
    });
    ASSERT_TRUE(window.CreateMessageOnly());
    PostMessageW(window.Handle(), WM_APP + 4, 0, 0);
    // A message posted to the other thread's window goes to that thread's queue, and only its loop
    // sees it and quits with 5.
    PostMessageW(otherWindow, WM_APP + 5, 0, 0);
    QuitGuard guard;
    EXPECT_EQ(mine.Run(), 4);
    other.join();
    EXPECT_EQ(myFilter.seen, std::vector<UINT>{WM_APP + 4});
    EXPECT_EQ(otherFilter.seen, std::vector<UINT>{WM_APP + 5});
    // Destroying the loop at the thread's end erased its entry, so the old thread id finds
    // nothing.
    EXPECT_EQ(MessageLoop::Find(otherThread), nullptr) << "left the map with its thread";
    mine.RemoveFilter(&myFilter);
}

}  // namespace

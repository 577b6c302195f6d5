/*
 * Checks that a pumping wait serves a message sent by the very thread it waits for. Also checks
 * that a WM_QUIT posted before the wait comes out of the queue again afterwards, and covers the
 * timeout and no-handle results.
 */
#include "PumpingWait.h"

#include <gtest/gtest.h>

#include <thread>

#include "TestWindows.h"

namespace {

using winui::Message;
using winui::testing::MapWindow;

struct Event {
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Event() { CloseHandle(handle); }
    HANDLE Get() const { return handle; }
};

TEST(PumpingWait, ServesAMessageSentByTheAwaitedThread) {
    MapWindow window;
    window.map.On(WM_APP + 5, [](Message& m) -> LRESULT { return 40 + static_cast<LRESULT>(m.wParam); });
    ASSERT_TRUE(window.CreateMessageOnly());
    HWND target = window.Handle();
    struct Sender {
        HWND target;
        LRESULT answer = 0;
        // The thread sends to the test thread's window and then ends. Its end is what the test
        // waits for.
        static DWORD WINAPI Run(void* self) {
            auto* sender = static_cast<Sender*>(self);
            DWORD_PTR result = 0;
            // Bounded, so a broken wait fails the test instead of hanging it.
            if (SendMessageTimeoutW(sender->target, WM_APP + 5, 2, 0, SMTO_NORMAL, 10000, &result))
                sender->answer = static_cast<LRESULT>(result);
            return 0;
        }
    } sender{target};
    HANDLE thread = CreateThread(nullptr, 0, &Sender::Run, &sender, 0, nullptr);
    ASSERT_TRUE(thread);
    // Without pumping, the sender would stay blocked inside SendMessageTimeoutW and the thread
    // would not end before that timeout. With pumping, the handler answers 40 + 2.
    EXPECT_EQ(winui::WaitPumping({thread}, 15000), WAIT_OBJECT_0);
    WaitForSingleObject(thread, 15000);
    CloseHandle(thread);
    EXPECT_EQ(sender.answer, 42);
}

TEST(PumpingWait, KeepsAQuitForTheLoopAndTimesOut) {
    Event never, later;
    // Both messages are queued before the wait, so the wait must drain them and keep the quit
    // aside.
    PostQuitMessage(9);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 6, 0, 0);
    HANDLE setter = later.Get();
    std::thread([setter] {
        Sleep(50);
        SetEvent(setter);
    }).detach();
    // The first event is never set, so the second event's signal gives index 1.
    EXPECT_EQ(winui::WaitPumping({never.Get(), later.Get()}, 10000), WAIT_OBJECT_0 + 1);
    MSG message{};
    // The quit code 9 survived the wait as a reposted WM_QUIT.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 9u);

    EXPECT_EQ(winui::WaitPumping({never.Get()}, 30), static_cast<DWORD>(WAIT_TIMEOUT));
    // Zero handles fail before any waiting.
    EXPECT_EQ(winui::WaitPumping(nullptr, 0, 30), WAIT_FAILED);
}

}  // namespace

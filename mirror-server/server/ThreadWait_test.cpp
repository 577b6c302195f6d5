#include "ThreadWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "TestWindows.h"
#include "UniqueHandle.h"

using winui::testing::MapWindow;

namespace {

// Another thread of the desktop making and destroying message-only windows
// all the time, as other programs do, for the life of the object.
class MessageWindowChurn {
public:
    MessageWindowChurn()
        : m_thread([this] {
              while (!m_stop.load()) {
                  MapWindow window;  // destroyed at once
                  if (window.CreateMessageOnly(L"KelvarinChurnWindow")) m_made.fetch_add(1);
              }
          }) {}
    ~MessageWindowChurn() {
        m_stop.store(true);
        m_thread.join();
    }
    bool MadeSome(int count) {
        for (int i = 0; i < 10000 && m_made.load() < count; ++i) Sleep(1);
        return m_made.load() >= count;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_made{0};
    std::thread m_thread;
};

enum class Owned { Nothing, TopLevel, MessageOnly };

TEST(ThreadWaitTest, AThreadOwnsWindowsOnlyWhenItMadeOneWhateverOthersDo) {
    const Owned cases[] = {Owned::Nothing, Owned::TopLevel, Owned::MessageOnly};
    for (const Owned owned : cases) {
        const bool expected = owned != Owned::Nothing;
        bool answer = !expected;
        // Asked on a thread of its own, so the test thread's windows don't count.
        std::thread([&] {
            MapWindow window;
            if (owned == Owned::TopLevel && !window.CreateTopLevel()) return;
            if (owned == Owned::MessageOnly && !window.CreateMessageOnly()) return;
            // Others' windows made later come first in a walk and go while it runs.
            MessageWindowChurn churn;
            if (!churn.MadeSome(50)) return;
            answer = expected;
            for (int i = 0; i < 300 && answer == expected; ++i) answer = ThisThreadOwnsWindows();
        }).join();
        EXPECT_EQ(answer, expected) << "case " << static_cast<int>(owned);
    }
}

// A thread owning only a message-only window serves a message sent to it
// while it waits, even while other windows come and go.
TEST(ThreadWaitTest, AWaitServesMessagesSentToAMessageOnlyWindow) {
    MapWindow window;
    ASSERT_NE(window.CreateMessageOnly(), nullptr);
    MessageWindowChurn churn;
    ASSERT_TRUE(churn.MadeSome(50));
    UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread sender([&] {
        SendMessageW(window.Handle(), WM_NULL, 0, 0);
        SetEvent(done.Get());
    });
    const bool served = WaitDispatchingMessages(done.Get(), 30000);
    EXPECT_TRUE(served) << "a message sent to the waiting thread was not served within 30 s";
    if (!served) {
        // Lets the sender go before the test ends.
        MSG message{};
        while (WaitForSingleObject(done.Get(), 0) != WAIT_OBJECT_0) PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
    }
    sender.join();
}

}  // namespace

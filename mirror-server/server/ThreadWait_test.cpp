#include "ThreadWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "UniqueHandle.h"

namespace {

HWND CreateTestWindow(HWND parent, DWORD style) {
    static const wchar_t kClass[] = L"KelvarinThreadWaitTestWindow";
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, kClass, L"", style, 0, 0, 10, 10, parent, nullptr, windowClass.hInstance, nullptr);
}

// Another thread of the desktop making and destroying message-only windows
// all the time, as other programs do, for the life of the object.
class MessageWindowChurn {
public:
    MessageWindowChurn() : m_thread([this] {
          while (!m_stop.load()) {
              HWND window = CreateTestWindow(HWND_MESSAGE, 0);
              if (window) {
                  m_made.fetch_add(1);
                  DestroyWindow(window);
              }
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

TEST(ThreadWaitTest, AThreadOwnsWindowsOnlyWhenItMadeOneWhateverOthersDo) {
    struct Case {
        const char* name;
        HWND parent;
        DWORD style;
        bool makesWindow;
    };
    const Case cases[] = {
        {"no window", nullptr, 0, false},
        {"a top-level window", nullptr, WS_OVERLAPPEDWINDOW, true},
        {"a message-only window", HWND_MESSAGE, 0, true},
    };
    for (const Case& c : cases) {
        bool owns = !c.makesWindow;
        // Asked on a thread of its own, so the test thread's windows don't count.
        std::thread([&] {
            HWND window = c.makesWindow ? CreateTestWindow(c.parent, c.style) : nullptr;
            if (c.makesWindow && !window) return;
            // Others' windows made later come first in the walk and go while it runs.
            MessageWindowChurn churn;
            if (!churn.MadeSome(50)) return;
            owns = c.makesWindow;
            for (int i = 0; i < 300 && owns == c.makesWindow; ++i) owns = ThisThreadOwnsWindows();
            if (window) DestroyWindow(window);
        }).join();
        EXPECT_EQ(owns, c.makesWindow) << c.name;
    }
}

// A thread owning only a message-only window still serves a message sent to
// it while it waits, even while other windows come and go.
TEST(ThreadWaitTest, AWaitServesMessagesSentToAMessageOnlyWindow) {
    HWND window = CreateTestWindow(HWND_MESSAGE, 0);
    ASSERT_NE(window, nullptr);
    MessageWindowChurn churn;
    ASSERT_TRUE(churn.MadeSome(50));
    UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread sender([&] {
        SendMessageW(window, WM_NULL, 0, 0);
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
    DestroyWindow(window);
}

}  // namespace

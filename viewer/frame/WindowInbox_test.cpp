/*
 * Tests the inbox with a message-only window on the test's thread. Tasks posted before Open wait
 * without a wake-up, and one wake-up covers a batch. Closing frees or drop-handles the waiting
 * tasks, later posts are refused and freed on the poster's thread, and InboxOwnerThread reports
 * the thread.
 */
#include "WindowInbox.h"

#include "InboxOwnerThread.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT kWake = WM_APP + 7;

// A message-only window of the test's thread.
class MessageWindow {
public:
    MessageWindow() {
        // HWND_MESSAGE makes this a message-only window, so wake-ups posted to it land in this
        // thread's queue and nothing is shown.
        m_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~MessageWindow() { DestroyWindow(m_window); }
    HWND Handle() const { return m_window; }
    // Wake-ups waiting in the thread's queue, removed.
    int TakeWakeUps() const {
        int count = 0;
        MSG msg;
        while (PeekMessageW(&msg, m_window, kWake, kWake, PM_REMOVE)) ++count;
        return count;
    }

private:
    HWND m_window = nullptr;
};

// A copied argument that counts its copies still alive.
struct Payload {
    // Each live copy adds one to the shared counter and its destructor takes one off, so the count
    // shows whether a captured copy still exists.
    explicit Payload(std::shared_ptr<int> alive) : alive(std::move(alive)) { ++*this->alive; }
    Payload(const Payload& other) : alive(other.alive) { ++*alive; }
    ~Payload() { --*alive; }
    std::shared_ptr<int> alive;
};

TEST(WindowInbox, TasksWaitForTheWindowAndRunInOrderOnItsThread) {
    MessageWindow window;
    ASSERT_TRUE(window.Handle());
    WindowInbox inbox(kWake);
    std::vector<std::wstring> ran;
    std::vector<DWORD> ranOn;

    std::thread poster([&] {
        for (const wchar_t* text : {L"first", L"second", L"third"})
            EXPECT_TRUE(inbox.Post([&ran, &ranOn, copy = std::wstring(text)] {
                ran.push_back(copy);
                ranOn.push_back(GetCurrentThreadId());
            }));
    });
    poster.join();
    EXPECT_EQ(inbox.Waiting(), 3u);
    // The posts arrived while no window was set, so Post queued them without waking.
    EXPECT_EQ(window.TakeWakeUps(), 0) << "no window yet, no wake-up";

    inbox.Open(window.Handle());
    // Open finds three tasks waiting and posts one wake-up for all of them.
    EXPECT_EQ(window.TakeWakeUps(), 1);
    inbox.RunPending();
    EXPECT_EQ(ran, (std::vector<std::wstring>{L"first", L"second", L"third"}));
    EXPECT_EQ(ranOn, std::vector<DWORD>(3, GetCurrentThreadId()));

    // One wake-up per batch, and a task posted while others run gets its own.
    inbox.Post([&] { inbox.Post([&] { ran.push_back(L"later"); }); });
    inbox.Post([] {});
    EXPECT_EQ(window.TakeWakeUps(), 1);
    inbox.RunPending();
    EXPECT_EQ(window.TakeWakeUps(), 1);
    inbox.RunPending();
    EXPECT_EQ(ran.back(), L"later");
}

TEST(WindowInbox, AfterCloseACallOnlyFreesItsCopy) {
    MessageWindow window;
    WindowInbox inbox(kWake);
    auto alive = std::make_shared<int>(0);
    int runs = 0;

    inbox.Open(window.Handle());
    inbox.Post([payload = Payload(alive), &runs] { ++runs; });
    EXPECT_EQ(*alive, 1) << "the waiting task holds its copy";
    inbox.Close();
    EXPECT_EQ(*alive, 0) << "closing drops waiting copies";

    std::thread poster([&] {
        // The refused task and its copy are destroyed inside Post, on this thread.
        EXPECT_FALSE(inbox.Post([payload = Payload(alive), &runs] { ++runs; }));
    });
    poster.join();
    EXPECT_EQ(*alive, 0);
    inbox.RunPending();
    EXPECT_EQ(runs, 0);
    // Drains the wake-up that the first post left in the queue.
    window.TakeWakeUps();
}

// A task dropped by closing leaves its trace on the window's thread; one that
// ran, or was refused at once (its poster sees false), leaves none.
TEST(WindowInbox, ClosingRunsTheDropHandlersOfTheTasksItDrops) {
    MessageWindow window;
    WindowInbox inbox(kWake);
    auto alive = std::make_shared<int>(0);
    std::vector<std::wstring> ran;
    std::vector<DWORD> droppedOn;
    auto post = [&](const wchar_t* name) {
        return inbox.Post([&ran, name] { ran.push_back(name); },
                          [&ran, &droppedOn, name, payload = Payload(alive)] {
                              ran.push_back(std::wstring(L"dropped ") + name);
                              droppedOn.push_back(GetCurrentThreadId());
                          });
    };
    inbox.Open(window.Handle());
    std::thread poster([&] { EXPECT_TRUE(post(L"first")); });
    poster.join();
    inbox.RunPending();
    // The drop handler and its Payload are freed when RunPending's batch ends.
    EXPECT_EQ(*alive, 0) << "a task that ran frees its drop handler unrun";
    std::thread later([&] {
        // The queue is empty after the run, so "second" posts a wake-up and "third" joins the same
        // batch.
        EXPECT_TRUE(post(L"second"));
        EXPECT_TRUE(post(L"third"));
    });
    later.join();
    inbox.Close();
    EXPECT_EQ(ran, (std::vector<std::wstring>{L"first", L"dropped second", L"dropped third"}));
    // Both handlers ran on the thread that called Close, in posting order.
    EXPECT_EQ(droppedOn, std::vector<DWORD>(2, GetCurrentThreadId()));
    EXPECT_EQ(*alive, 0);

    // After Close, Post returns false and both tasks are destroyed without running.
    EXPECT_FALSE(post(L"refused"));
    EXPECT_EQ(ran.size(), 3u) << "a refused task runs neither part";
    EXPECT_EQ(*alive, 0);
    window.TakeWakeUps();
}

TEST(WindowInbox, TheCacheSeesTheWindowThreadThroughIt) {
    MessageWindow window;
    WindowInbox inbox(kWake);
    InboxOwnerThread owner(inbox, GetCurrentThreadId());
    // IsCurrent compares against the id passed in, so the other thread gets false below.
    EXPECT_TRUE(owner.IsCurrent());
    bool elsewhere = true;
    int ran = 0;
    std::thread other([&] {
        elsewhere = owner.IsCurrent();
        owner.Post([&ran] { ++ran; });
    });
    other.join();
    EXPECT_FALSE(elsewhere);
    inbox.Open(window.Handle());
    // The post from the other thread waited for Open.
    EXPECT_EQ(window.TakeWakeUps(), 1);
    inbox.RunPending();
    EXPECT_EQ(ran, 1);
}

}  // namespace

TEST(WindowInbox, AClosedInboxExpectingAWindowKeepsPostsForIt) {
    MessageWindow window;
    WindowInbox inbox(kWake);
    inbox.Close();
    int runs = 0;
    // A Close with no Expect after it leaves the inbox refusing posts.
    EXPECT_FALSE(inbox.Post([&runs] { ++runs; })) << "no window coming: dropped";
    inbox.Expect();
    EXPECT_TRUE(inbox.Post([&runs] { ++runs; }));
    // Expect reopens the inbox but sets no window, so the post waits with no wake-up.
    EXPECT_EQ(window.TakeWakeUps(), 0);
    inbox.Open(window.Handle());
    EXPECT_EQ(window.TakeWakeUps(), 1);
    inbox.RunPending();
    EXPECT_EQ(runs, 1);
}

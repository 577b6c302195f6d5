/*
 * Tests the ownership rules of posted copies. The counter g_alive tracks how many Payload objects
 * exist, so each test can check that every copy was either taken by its receiver or freed.
 * PendingPostedCopies checks that the shared record table is empty at the end. The tests own their
 * message-only windows on the test thread and pump or peek that thread's queue themselves.
 */
#include "PostedCopy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "TestWindows.h"
#include "UiTesting.h"

namespace {

using winui::Message;
using winui::testing::MapWindow;

// Each Payload constructor raises it and each destructor lowers it, so a copy that is neither
// taken nor freed leaves it above the expected count.
std::atomic<int> g_alive{0};

struct Payload {
    explicit Payload(std::wstring t) : text(std::move(t)) { ++g_alive; }
    ~Payload() { --g_alive; }
    std::wstring text;
};
// Used only as a second type, so a take with the wrong type_info can be shown to fail.
struct OtherPayload {
    int value = 0;
};

TEST(PostedCopy, ReceiverTakesTheCopyPostedFromAnotherThread) {
    MapWindow window;
    std::wstring received;
    window.map.On(WM_APP + 1, [&](Message& m) -> LRESULT {
        // TakeRecorded checks the type before it erases anything, so this failed take leaves the
        // record in place for the correct take on the next line.
        EXPECT_EQ(winui::TakePostedCopy<OtherPayload>(m.window, m.lParam), nullptr) << "another type";
        auto payload = winui::TakePostedCopy<Payload>(m.window, m.lParam);
        if (payload) received = payload->text;
        // The first take erased the record, so a second take of the same lParam finds nothing: a
        // copy has exactly one owner.
        EXPECT_EQ(winui::TakePostedCopy<Payload>(m.window, m.lParam), nullptr) << "taken once";
        return 0;
    });
    ASSERT_TRUE(window.CreateMessageOnly());
    HWND target = window.Handle();
    bool posted = false;
    // The post finishes and the thread is joined before pumping starts, so the message is already
    // queued when PumpUntil runs.
    std::thread([&] { posted = winui::PostCopy(target, WM_APP + 1, 0, std::make_unique<Payload>(L"hello")); })
        .join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(winui::testing::PumpUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, L"hello");
    EXPECT_EQ(g_alive, 0);
    EXPECT_EQ(winui::PendingPostedCopies(), 0u);
}

TEST(PostedCopy, ForgedOrForeignAddressesAreNotFollowed) {
    MapWindow a, b;
    ASSERT_TRUE(a.CreateMessageOnly());
    ASSERT_TRUE(b.CreateMessageOnly());
    Payload onStack(L"not posted");
    // This address was never recorded, so it is rejected without being dereferenced.
    EXPECT_EQ(winui::TakePostedCopy<Payload>(a.Handle(), reinterpret_cast<LPARAM>(&onStack)), nullptr);
    ASSERT_TRUE(winui::PostCopy(a.Handle(), WM_APP + 2, 0, std::make_unique<Payload>(L"for a")));
    MSG queued{};
    // The test removes the message itself and plays the receiver, using the copy's address carried
    // in lParam.
    ASSERT_TRUE(PeekMessageW(&queued, a.Handle(), WM_APP + 2, WM_APP + 2, PM_REMOVE));
    EXPECT_EQ(winui::TakePostedCopy<Payload>(b.Handle(), queued.lParam), nullptr) << "posted to another window";
    EXPECT_NE(winui::TakePostedCopy<Payload>(a.Handle(), queued.lParam), nullptr);
    EXPECT_EQ(g_alive, 1) << "only the one on the stack";
}

TEST(PostedCopy, CopiesToAGoneWindowAreFreed) {
    // Posted after the window went: the post fails and frees the copy.
    HWND gone = nullptr;
    {
        MapWindow window;
        ASSERT_TRUE(window.CreateMessageOnly());
        gone = window.Handle();
    }
    // PostMessageW fails on the destroyed handle, so PostRecorded takes the record back out and
    // frees the copy at once.
    EXPECT_FALSE(winui::PostCopy(gone, WM_APP + 1, 0, std::make_unique<Payload>(L"late")));
    EXPECT_EQ(g_alive, 0);

    // Posted while it lived and destroyed before the copy was delivered.
    MapWindow window;
    int delivered = 0;
    window.map.On(WM_APP + 1, [&](Message&) -> LRESULT { return ++delivered; });
    ASSERT_TRUE(window.CreateMessageOnly());
    ASSERT_TRUE(winui::PostCopy(window.Handle(), WM_APP + 1, 0, std::make_unique<Payload>(L"queued 1")));
    ASSERT_TRUE(winui::PostCopy(window.Handle(), WM_APP + 1, 0, std::make_unique<Payload>(L"queued 2")));
    EXPECT_EQ(g_alive, 2);
    // Destroying the window frees both queued copies, so the count goes from 2 to 0 before either
    // one is delivered.
    window.Destroy();
    EXPECT_EQ(g_alive, 0);
    EXPECT_EQ(winui::PendingPostedCopies(), 0u);
    MSG left{};
    while (PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&left);
    EXPECT_EQ(delivered, 0);
}

TEST(PostedCopy, ANonOwnWindowLeavesItsCopiesToTheNextPost) {
    // A plain window is not ours, so nothing frees at its destruction; the
    // next post finds the record of a gone window and frees it.
    HWND plain = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // A STATIC window does not discard its copies when it is destroyed, so this record outlives
    // the window.
    ASSERT_TRUE(winui::PostCopy(plain, WM_APP + 1, 0, std::make_unique<Payload>(L"orphan")));
    DestroyWindow(plain);
    EXPECT_EQ(g_alive, 1);
    MapWindow window;
    ASSERT_TRUE(window.CreateMessageOnly());
    // This post scans the records first, finds that IsWindow fails for the plain window, and frees
    // its orphan: 2 live payloads become 1.
    ASSERT_TRUE(winui::PostCopy(window.Handle(), WM_APP + 1, 0, std::make_unique<Payload>(L"next")));
    EXPECT_EQ(g_alive, 1) << "the orphan went, the new one waits";
    window.Destroy();
    EXPECT_EQ(g_alive, 0);
}

}  // namespace

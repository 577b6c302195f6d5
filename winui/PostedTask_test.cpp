/*
 * Checks that tasks posted from a worker thread run on the window's own thread in posting order.
 * Also checks that a task whose window is destroyed before delivery is freed without running.
 */
#include "PostedTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "PostedCopy.h"
#include "TestWindows.h"
#include "UiTesting.h"

namespace {

using winui::testing::MapWindow;

TEST(PostedTask, RunsOnTheWindowsThreadInPostingOrder) {
    MapWindow window;
    winui::AcceptPostedTasks(window.map);
    ASSERT_TRUE(window.CreateMessageOnly());
    const DWORD windowThread = GetCurrentThreadId();
    std::vector<int> ran;
    std::vector<DWORD> threads;
    HWND target = window.Handle();
    // All three posts finish before pumping starts, so the order seen depends only on the queue.
    std::thread([&, target] {
        for (int i = 1; i <= 3; ++i)
            winui::PostTask(target, [&ran, &threads, i] {
                ran.push_back(i);
                threads.push_back(GetCurrentThreadId());
            });
    }).join();
    EXPECT_TRUE(winui::testing::PumpUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    for (DWORD thread : threads) EXPECT_EQ(thread, windowThread);
}

TEST(PostedTask, ATaskForAGoneWindowIsFreedUnrun) {
    auto captured = std::make_shared<int>(5);
    bool ran = false;
    {
        MapWindow window;
        winui::AcceptPostedTasks(window.map);
        ASSERT_TRUE(window.CreateMessageOnly());
        ASSERT_TRUE(winui::PostTask(window.Handle(), [captured, &ran] { ran = true; }));
        // Two owners: the test's own pointer and the copy captured by the task that waits in the
        // record.
        EXPECT_EQ(captured.use_count(), 2);
    }
    // Leaving the scope destroys the window, which frees the queued task together with its
    // captured pointer.
    EXPECT_EQ(captured.use_count(), 1) << "the task and what it captured are gone";
    MSG left{};
    while (PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&left);
    EXPECT_FALSE(ran);
    // A null window and an empty task are both refused, with nothing posted.
    EXPECT_FALSE(winui::PostTask(nullptr, [] {}));
    EXPECT_FALSE(winui::PostTask(reinterpret_cast<HWND>(1), nullptr));
}

}  // namespace

/*
 * Helpers for tests of code that may block: FinishesWithin bounds a call's run time from another
 * thread, and Eventually re-checks a condition every 20 ms until it holds or time runs out.
 */
#include "TestThreads.h"

#include <windows.h>

#include <memory>
#include <thread>

namespace servertest {

bool FinishesWithin(std::function<void()> work, std::chrono::milliseconds timeout) {
    auto done = std::make_shared<HANDLE>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // The detached thread keeps its own share of the handle, so it can still signal after a
    // timed-out caller has returned.
    std::thread([work = std::move(work), done] {
        work();
        SetEvent(*done);
    }).detach();
    const bool finished = WaitForSingleObject(*done, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
    return finished;
}

bool Eventually(std::function<bool()> condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Sleep(20);
    }
    return true;
}

}  // namespace servertest

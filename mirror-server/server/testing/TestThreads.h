#pragma once
#include <chrono>
#include <functional>

namespace servertest {

// Runs work on a thread of its own and waits for it; false when it has not
// finished after the time-out (a deadlock: the thread is left behind).
bool FinishesWithin(std::function<void()> work, std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Polls the condition until it holds; false after the time-out.
bool Eventually(std::function<bool()> condition, std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace servertest

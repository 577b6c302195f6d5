#include "DeliveryQueue.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ServerLocks.h"

namespace {

class Recorder {
public:
    DeliveryQueue::Delivery Note(int value) {
        return [this, value] { Add(value); };
    }
    void Add(int value) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_values.push_back(value);
    }
    std::vector<int> Values() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_values;
    }

private:
    mutable std::mutex m_lock;
    std::vector<int> m_values;
};

}  // namespace

TEST(DeliveryQueue, DeliversInOrderOnlyOnceNoServerLockIsHeld) {
    DeliveryQueue queue;
    Recorder recorder;
    std::mutex serverLock;
    {
        ServerLockScope<std::mutex> lock(serverLock);
        queue.Post(recorder.Note(1));
        queue.Post(recorder.Note(2));
        queue.Deliver();
        EXPECT_TRUE(recorder.Values().empty());
    }
    queue.Deliver();
    EXPECT_EQ(recorder.Values(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(queue.Empty());
}

// Events a handler causes come after the ones already waiting.
TEST(DeliveryQueue, EventsPostedFromAHandlerFollowTheWaitingOnes) {
    DeliveryQueue queue;
    Recorder recorder;
    queue.Post([&] {
        recorder.Add(1);
        queue.Post(recorder.Note(4));
        queue.Deliver();  // runs nothing now: a delivery is in progress
        recorder.Add(2);
    });
    queue.Post(recorder.Note(3));
    queue.Deliver();
    EXPECT_EQ(recorder.Values(), (std::vector<int>{1, 2, 3, 4}));
}

TEST(DeliveryQueue, AThrowingHandlerDoesNotStopTheOthers) {
    DeliveryQueue queue;
    Recorder recorder;
    queue.Post([] { throw std::runtime_error("handler failed"); });
    queue.Post(recorder.Note(2));
    queue.Deliver();
    EXPECT_EQ(recorder.Values(), (std::vector<int>{2}));
}

// A thread never waits for another thread's delivery: the delivering thread
// takes over what was added meanwhile, so a handler that waits for the
// other thread cannot deadlock.
TEST(DeliveryQueue, AnotherThreadsEventsAreTakenOverByTheRunningDelivery) {
    DeliveryQueue queue;
    Recorder recorder;
    std::promise<void> handlerStarted;
    std::promise<void> otherThreadDone;
    std::shared_future<void> done = otherThreadDone.get_future().share();
    queue.Post([&] {
        recorder.Add(1);
        handlerStarted.set_value();
        done.wait();
    });
    std::thread deliverer([&] { queue.Deliver(); });
    handlerStarted.get_future().wait();

    queue.Post(recorder.Note(2));
    queue.Deliver();  // returns at once
    EXPECT_EQ(recorder.Values(), (std::vector<int>{1}));
    otherThreadDone.set_value();
    deliverer.join();
    EXPECT_EQ(recorder.Values(), (std::vector<int>{1, 2}));
}

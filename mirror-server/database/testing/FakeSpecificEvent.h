/*
 * Test double for ISpecificEvent that records each CallTrigger's id pair under a mutex and returns
 * copies of them from Calls. The hook runs after the lock is released, so a hook may call Calls
 * without deadlock.
 */
#pragma once
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "ISpecificEvent.h"

// Records every CallTrigger; the hook, when given, runs after recording.
class FakeSpecificEvent : public ISpecificEvent {
public:
    using Call = std::pair<long, long>;

    void CallTrigger(long firstId, long lastId) override {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_calls.emplace_back(firstId, lastId);
        }
        if (hook) hook(firstId, lastId);
    }
    std::vector<Call> Calls() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }

    std::function<void(long, long)> hook;

private:
    mutable std::mutex m_lock;
    std::vector<Call> m_calls;
};

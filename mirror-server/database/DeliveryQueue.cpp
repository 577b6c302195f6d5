/*
 * Holds posted deliveries under m_lock and runs them in posting order, one deliverer at a time,
 * never while the calling thread holds server locks.
 */
#include "DeliveryQueue.h"

#include "DebugTrace.h"
#include "ServerLocks.h"

void DeliveryQueue::Post(Delivery delivery) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_waiting.push_back(std::move(delivery));
}

void DeliveryQueue::Deliver() {
    // The caller that later releases its server locks is expected to call Deliver again.
    if (ThisThreadHoldsServerLocks()) return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Another delivery is running; it will pick up this thread's posts, so returning here
        // cannot deadlock.
        if (m_delivering) return;
        m_delivering = true;
    }
    for (;;) {
        Delivery next;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_waiting.empty()) {
                // Cleared under the same lock as the emptiness check, so anything posted
                // afterwards is run by its poster's own Deliver call.
                m_delivering = false;
                return;
            }
            next = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        // A failing handler must not stop the events after it.
        try {
            // Runs outside m_lock, so the handler may Post or Deliver again.
            next();
        } catch (...) {
            DebugTrace("A delivered event's handler failed\n");
        }
    }
}

bool DeliveryQueue::Empty() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_waiting.empty();
}

#pragma once
#include <deque>
#include <functional>
#include <mutex>

// Change reports and new-message triggers wait here until the thread that
// produced them has let go of the server's locks; they then reach the
// client in the order in which they were produced.
//
// Deliver() never blocks on another delivery: when a delivery is already
// running (on this thread, from inside a handler, or on another thread),
// that one goes on with what was added meanwhile. A handler may therefore
// synchronise again, on its own thread or another, without deadlock, and
// the new events follow the ones before them.
class DeliveryQueue {
public:
    using Delivery = std::function<void()>;

    void Post(Delivery delivery);
    // Runs every waiting delivery, unless this thread holds a server lock
    // (the outermost caller delivers once its locks are released) or a
    // delivery is running already.
    void Deliver();
    bool Empty() const;

private:
    mutable std::mutex m_lock;
    std::deque<Delivery> m_waiting;
    bool m_delivering = false;
};

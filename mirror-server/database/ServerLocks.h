#pragma once
#include <mutex>

// The server's own locks (a cache's lock, a message table's mutex) are taken
// through ServerLockScope, which counts them per thread. Events wait until
// their thread holds none of them (see DeliveryQueue), so a client's handler
// can take its own locks and call back into the server without deadlock.

// Whether the calling thread holds any lock taken through ServerLockScope.
bool ThisThreadHoldsServerLocks();

namespace server_locks_detail {
void Entered();
void Left();
}  // namespace server_locks_detail

template <class Mutex>
class ServerLockScope {
public:
    explicit ServerLockScope(Mutex& mutex) : m_lock(mutex) { server_locks_detail::Entered(); }
    ~ServerLockScope() {
        m_lock.unlock();
        server_locks_detail::Left();
    }
    ServerLockScope(const ServerLockScope&) = delete;
    ServerLockScope& operator=(const ServerLockScope&) = delete;

private:
    std::unique_lock<Mutex> m_lock;
};

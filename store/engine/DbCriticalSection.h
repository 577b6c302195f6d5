#pragma once
#include <mutex>

// The one process-wide, re-entrant lock around every use of the history
// connection: opening, closing, each query with its row callbacks and each
// script run (which closes and reopens while holding it).
std::recursive_mutex& DbCriticalSection();

// Holds DbCriticalSection for its scope.
class DbLock {
public:
    DbLock() : m_guard(DbCriticalSection()) {}
    DbLock(const DbLock&) = delete;
    DbLock& operator=(const DbLock&) = delete;

private:
    std::lock_guard<std::recursive_mutex> m_guard;
};

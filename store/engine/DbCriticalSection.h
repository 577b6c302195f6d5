#pragma once
#include <mutex>

// The one process-wide, re-entrant lock around every use of the history
// connection: opening, closing, each query with its row callbacks and each
// script run (which closes and reopens while holding it). Locks are taken in
// one order: the plug-in's attach lock, the store's lock around loading and
// unloading (Nardwell.cpp), then this one; never the other way round.
std::recursive_mutex& DbCriticalSection();

// Takes DbCriticalSection. A thread that finds it held by another thread
// tells the store's lock-wait observer (StoreSeams.h) before it waits.
void LockDbCriticalSection();

// Holds DbCriticalSection for its scope.
class DbLock {
public:
    DbLock() { LockDbCriticalSection(); }
    ~DbLock() { DbCriticalSection().unlock(); }
    DbLock(const DbLock&) = delete;
    DbLock& operator=(const DbLock&) = delete;
};

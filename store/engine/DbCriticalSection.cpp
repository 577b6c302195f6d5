#include "DbCriticalSection.h"

#include "StoreSeams.h"

std::recursive_mutex& DbCriticalSection() {
    // Made on first use, so it is ready before any store code runs.
    static std::recursive_mutex lock;
    return lock;
}

void LockDbCriticalSection() {
    std::recursive_mutex& lock = DbCriticalSection();
    if (lock.try_lock()) return;
    seams::ObserveLockWait();
    lock.lock();
}

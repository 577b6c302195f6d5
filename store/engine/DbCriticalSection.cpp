#include "DbCriticalSection.h"

std::recursive_mutex& DbCriticalSection() {
    // Made on first use, so it is ready before any store code runs.
    static std::recursive_mutex lock;
    return lock;
}

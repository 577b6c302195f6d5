/*
 * Keeps the pause event's name in one process-wide string guarded by a mutex, so Name and
 * SetNameForTests may run on different threads; both functions take the same lock before touching
 * it.
 */
#include "StopSyncEventName.h"

#include <mutex>

namespace stop_sync_event {
namespace {

std::mutex& NameLock() {
    static std::mutex lock;
    return lock;
}
std::wstring& NameSlot() {
    static std::wstring name = kName;
    return name;
}

}  // namespace

std::wstring Name() {
    std::lock_guard<std::mutex> guard(NameLock());
    return NameSlot();
}

void SetNameForTests(std::wstring name) {
    std::lock_guard<std::mutex> guard(NameLock());
    NameSlot() = name.empty() ? std::wstring(kName) : std::move(name);
}

}  // namespace stop_sync_event

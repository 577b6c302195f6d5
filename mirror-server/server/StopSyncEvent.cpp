#include "StopSyncEvent.h"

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

UniqueHandle OpenOrCreate() {
    const std::wstring name = Name();
    HANDLE event = OpenEventW(EVENT_ALL_ACCESS, TRUE, name.c_str());
    if (!event) {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        event = CreateEventW(&inheritable, TRUE, FALSE, name.c_str());
    }
    return UniqueHandle(event);
}

}  // namespace stop_sync_event

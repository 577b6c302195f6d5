/*
 * Opens the pause event by its shared name, or creates it manual-reset and not signalled, with an
 * inheritable handle either way.
 */
#include "StopSyncEvent.h"

namespace stop_sync_event {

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

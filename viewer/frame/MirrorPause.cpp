/*
 * Pauses the mirror for the object's lifetime by resetting the shared named event, and sets it
 * again on destruction.
 */
#include "MirrorPause.h"

#include "StopSyncEventName.h"

MirrorPause::MirrorPause() {
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, TRUE, stop_sync_event::Name().c_str());
    if (!event) return;
    if (!ResetEvent(event)) {
        CloseHandle(event);
        return;
    }
    m_event = event;
}

MirrorPause::~MirrorPause() {
    if (!m_event) return;
    SetEvent(m_event);
    CloseHandle(m_event);
}

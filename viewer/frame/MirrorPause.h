#pragma once
#include <windows.h>

// Pauses the history mirror for the object's life: opens the shared pause
// event (stop_sync_event::Name) and resets it; the destructor sets it again
// and closes the handle on every way out, an exception included. Without the
// event, or when it cannot be reset, nothing is paused and Active is false.
class MirrorPause {
public:
    MirrorPause();
    ~MirrorPause();
    MirrorPause(const MirrorPause&) = delete;
    MirrorPause& operator=(const MirrorPause&) = delete;

    bool Active() const { return m_event != nullptr; }

private:
    HANDLE m_event = nullptr;
};

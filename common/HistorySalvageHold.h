#pragma once
#include <string>

#include "UniqueHandle.h"

// While the plug-in's store takes what could be read of a damaged history
// over into the fresh one in its place, the server's mirror in the same
// process copies nothing into the history: a manual-reset event of this
// process's own, signalled while no salvage holds the history. It is apart
// from the mirror's pause (stop_sync_event), which the import sets and
// resets by itself and the watcher sets when it starts, so neither ends the
// other early.
namespace history_salvage_hold {

std::wstring Name();
// The event (for waiting), or empty when no salvage has made it: then
// nothing holds the history.
UniqueHandle Open();
// Whether a salvage holds the history now.
bool Held();

// Holds the history for the mirror from its making until Release or its
// end. The holders of the process are counted: the mirror goes on once the
// last one has let go. Active is false when the event could not be made or
// reset (nothing is held then).
class Hold {
public:
    Hold();
    ~Hold() { Release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    bool Active() const { return m_active; }
    void Release();

private:
    bool m_active = false;
};

// Holds the mirror off the history file at one path only, for as long as
// it lives: for a damaged file the store could neither set aside nor mark,
// so the mirror of another account (another history) goes on. A named
// event of this process per path (HistoryPathKey.h); any holder keeps it.
std::wstring PathHoldName(const std::wstring& historyPath);
// Whether a PathHold holds the history file at `historyPath`.
bool HeldAt(const std::wstring& historyPath);

class PathHold {
public:
    explicit PathHold(const std::wstring& historyPath);
    // False when the event could not be made (nothing is held then).
    bool Active() const { return static_cast<bool>(m_event); }

private:
    UniqueHandle m_event;
};

}  // namespace history_salvage_hold

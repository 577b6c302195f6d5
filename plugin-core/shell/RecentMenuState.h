#pragma once
#include <cstdint>
#include <mutex>

#include "RecentPeriods.h"

// The tray menu's recent conversations, process-wide, and the newest
// message time they were read at. One lock guards both and no other lock is
// taken while it is held.
class RecentMenuState {
public:
    static RecentMenuState& Instance();

    // Reads the history store again, unless `force` is false and its newest
    // message time is the one seen last. Keeps the current groups when the
    // store lists no recent conversation.
    void Reload(bool force);
    // Forgets the groups and the newest time (the account went away).
    void Clear();

    RecentGroups Groups() const;
    std::int64_t NewestSeen() const;

private:
    mutable std::mutex m_lock;
    RecentGroups m_groups;
    std::int64_t m_newestSeen = 0;
};

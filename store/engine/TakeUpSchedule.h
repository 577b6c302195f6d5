#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "GrowingDelay.h"

// When a take-over that failed (HistorySetAside.h) is tried again: the
// mirror asks on each copy it is held from (every new message, at least
// every 30 s), but a failure that lasts (a read-only folder, a full disk,
// the kept file held by another program) would then have the whole
// recovery of the kept file redone each time. After each failure of a kept
// file's take-over the next try waits longer, from kFirstDelay doubling up
// to kLongestDelay (in milliseconds), on a clock that does not go back
// (seams::TickCount): a time of day set back would hold the mirror that much
// longer.
class TakeUpSchedule {
public:
    static constexpr std::uint64_t kFirstDelay = 60 * 1000;
    static constexpr std::uint64_t kLongestDelay = 20 * 60 * 1000;

    // Whether a take-over of `kept` may be tried now.
    bool Due(const std::wstring& kept) const;
    // A take-over of `kept` failed now.
    void Failed(const std::wstring& kept);
    // A take-over of `kept` went in (or has nothing more to do).
    void Ended(const std::wstring& kept);

private:
    mutable std::mutex m_lock;
    std::map<std::wstring, GrowingDelay> m_failed;
};

// The store's one schedule.
TakeUpSchedule& TheTakeUpSchedule();

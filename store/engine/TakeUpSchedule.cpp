#include "TakeUpSchedule.h"

#include <algorithm>

#include "StoreSeams.h"

bool TakeUpSchedule::Due(const std::wstring& kept) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_failed.find(kept);
    if (found == m_failed.end()) return true;
    // Measured from the failure, so no wait can outlast its delay; a clock
    // found behind the failure (none the store is given) makes it due.
    const std::uint64_t now = seams::TickCount();
    return now < found->second.failedAt || now - found->second.failedAt >= found->second.delay;
}

void TakeUpSchedule::Failed(const std::wstring& kept) {
    std::lock_guard<std::mutex> guard(m_lock);
    Failures& failures = m_failed[kept];
    // Doubled per failure; the shift stops growing long before it overflows.
    const int doublings = std::min(failures.count, 16);
    ++failures.count;
    failures.failedAt = seams::TickCount();
    failures.delay = std::min(kFirstDelay << doublings, kLongestDelay);
}

void TakeUpSchedule::Ended(const std::wstring& kept) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_failed.erase(kept);
}

TakeUpSchedule& TheTakeUpSchedule() {
    static TakeUpSchedule schedule;
    return schedule;
}

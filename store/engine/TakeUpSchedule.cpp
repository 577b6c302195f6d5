#include "TakeUpSchedule.h"

#include <algorithm>

#include "Seams.h"

bool TakeUpSchedule::Due(const std::wstring& kept) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_failed.find(kept);
    return found == m_failed.end() || seams::CurrentUnixTime() >= found->second.notBefore;
}

void TakeUpSchedule::Failed(const std::wstring& kept) {
    std::lock_guard<std::mutex> guard(m_lock);
    Failures& failures = m_failed[kept];
    // Doubled per failure; the shift stops growing long before it overflows.
    const int doublings = std::min(failures.count, 16);
    ++failures.count;
    failures.notBefore = seams::CurrentUnixTime() + std::min(kFirstDelay << doublings, kLongestDelay);
}

void TakeUpSchedule::Ended(const std::wstring& kept) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_failed.erase(kept);
}

TakeUpSchedule& TheTakeUpSchedule() {
    static TakeUpSchedule schedule;
    return schedule;
}

/*
 * Tracks failed take-overs per kept file in a map under a mutex. Failed creates or lengthens a
 * GrowingDelay, Due consults it, and Ended removes it.
 */
#include "TakeUpSchedule.h"

bool TakeUpSchedule::Due(const std::wstring& kept) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_failed.find(kept);
    // A kept file with no entry has never failed, or has ended, so it is due at once.
    return found == m_failed.end() || found->second.Due();
}

void TakeUpSchedule::Failed(const std::wstring& kept) {
    std::lock_guard<std::mutex> guard(m_lock);
    // try_emplace builds the delay only on a first failure; later failures reuse the entry, so its
    // wait keeps growing.
    m_failed.try_emplace(kept, kFirstDelay, kLongestDelay).first->second.Failed();
}

void TakeUpSchedule::Ended(const std::wstring& kept) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_failed.erase(kept);
}

TakeUpSchedule& TheTakeUpSchedule() {
    static TakeUpSchedule schedule;
    return schedule;
}

/*
 * Maps a conversation's age in days to one of five menu periods and buckets the store's day-keyed
 * records by period. Each period's list is kept in descending newest-message time by binary-search
 * insertion.
 */
#include "RecentPeriods.h"

#include <algorithm>

const std::array<RecentPeriod, 5>& RecentPeriods() {
    static const std::array<RecentPeriod, 5> periods = {{
        {1, 3003, L"Today"},
        {2, 3004, L"Yesterday"},
        {3, 3005, L"Less than 1 week ago"},
        {4, 3006, L"Older than 1 week"},
        {5, 3007, L"Older than 1 month"},
    }};
    return periods;
}

int RecentPeriodOfDays(std::int64_t days) {
    // For example, 0 or fewer days gives 1, 1 gives 2, 5 gives 3, 20 gives 4, 200 gives 5 and 400
    // gives 0.
    if (days <= 0) return 1;
    if (days == 1) return 2;
    if (days <= 7) return 3;
    if (days <= 30) return 4;
    if (days <= 365) return 5;
    return 0;
}

RecentGroups GroupRecentConversations(const RecentConversationMap& byDays) {
    RecentGroups groups;
    for (const auto& [days, records] : byDays) {
        const int period = RecentPeriodOfDays(days);
        if (period == 0) continue;
        auto& list = groups[period];
        for (const NameRecord& record : records) {
            // Newest first; an equal time is the same entry of the ordered set.
            auto at = std::lower_bound(list.begin(), list.end(), record.extra,
                                       [](const NameRecord& r, int time) { return r.extra > time; });
            if (at != list.end() && at->extra == record.extra) continue;
            list.insert(at, record);
        }
    }
    return groups;
}

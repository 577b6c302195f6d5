#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "Records.h"
#include "RecentConversations.h"

// The age groups of the tray menu's "Recent" submenu.
struct RecentPeriod {
    int number;   // 1 to 5
    UINT menuId;  // the period submenu's id
    const wchar_t* text;
};
const std::array<RecentPeriod, 5>& RecentPeriods();

// Days since a conversation's newest message -> its period: 1 for today
// (0 days, or a time ahead of today), 2 for yesterday, 3 up to a week, 4 up
// to a month, 5 up to a year; 0 (not listed) beyond 365 days.
int RecentPeriodOfDays(std::int64_t days);

// Period -> conversations, newest message first; NameRecord::extra holds
// the newest message time.
using RecentGroups = std::map<int, std::vector<NameRecord>>;

// Groups the store's days -> conversations by period, days in ascending
// order, each day's records in the order read. Within a period a record
// whose newest message time is already there (to the second) is dropped:
// the first one read stays.
RecentGroups GroupRecentConversations(const RecentConversationMap& byDays);

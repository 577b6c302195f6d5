/*
 * Converts local date fields to a time with _mktime64 and steps a time by calendar days.
 */
#include "LocalDates.h"

std::int64_t LocalTimeOf(std::tm date) {
    date.tm_isdst = -1;
    const __time64_t time = _mktime64(&date);
    return time;
}

std::int64_t AddLocalDays(std::int64_t time, int days) {
    const std::int64_t fallback = time + static_cast<std::int64_t>(days) * 86400;
    __time64_t start = time;
    std::tm local{};
    if (_localtime64_s(&local, &start) != 0) return fallback;
    // _mktime64 normalizes an overflowing day, so January 30 plus 5 becomes February 4.
    local.tm_mday += days;
    const std::int64_t later = LocalTimeOf(local);
    return later == -1 ? fallback : later;
}

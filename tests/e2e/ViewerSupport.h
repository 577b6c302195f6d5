#pragma once
#include <cstdint>
#include <ctime>
#include <vector>

#include "HistoryWindow.h"

// Local dates as the host shows them (the run and the host share the
// profile's time zone), and the calendar that shows them.
namespace e2e {

std::tm LocalTime(std::int64_t unixTime);
// Year and month in one number (year * 12 + month), for comparing months.
std::int64_t MonthKey(const std::tm& local);
bool SameLocalDay(std::int64_t a, std::int64_t b);

// Clicks the calendar's day holding `time`, and its year and month on the
// way as a user opens them. Months are named in the user's language, so the
// month is found by its place: `monthsNewestFirst` are the month keys of
// the shown conversations' messages in that year and later, newest first.
void PickCalendarDay(const HistoryWindow& window, std::int64_t time, const std::vector<std::int64_t>& monthsNewestFirst);

}  // namespace e2e

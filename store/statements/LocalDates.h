#pragma once
#include <cstdint>
#include <ctime>

// Local calendar arithmetic for the calendar statements. Daylight saving is
// left to the zone rules (tm_isdst -1), so a summer date lands on its own
// midnight, not an hour off.

// The local time of the date's fields; -1 when the C library cannot place it.
std::int64_t LocalTimeOf(std::tm date);

// The same local clock time `days` calendar days later, or the time plus
// days x 86400 when the calendar cannot express it. Days of 23 or 25 hours
// count as one day.
std::int64_t AddLocalDays(std::int64_t time, int days);

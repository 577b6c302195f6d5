#include "DateText.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "DateFormatter.h"
#include "Seams.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Local midnight at the start of the day after `now`'s, or 0 when the
// calendar cannot express it. Tomorrow's date comes from the calendar, not
// from adding 24 hours: the day a clock change shortens or lengthens has 23
// or 25.
std::int64_t EndOfToday(std::int64_t now) {
    std::tm local{};
    if (!ToLocalTime(now, local) || local.tm_year < 0) return 0;
    local.tm_mday += 1;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;  // let the zone rules decide daylight saving
    __time64_t midnight = _mktime64(&local);
    return midnight == -1 ? 0 : midnight;
}

// Days from 1970-01-01 to the local date of the time.
std::optional<std::int64_t> LocalDayNumber(std::int64_t unixTime) {
    std::tm local{};
    if (!ToLocalTime(unixTime, local)) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{local.tm_year + 1900},
                                           std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                           std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    return std::chrono::sys_days{date}.time_since_epoch().count();
}

}  // namespace

std::int64_t DaysSince(std::uint32_t unixTime) {
    const std::int64_t now = seams::CurrentUnixTime();
    const std::int64_t time = unixTime;
    // A time up to today counts the local dates between: a stretch of days
    // with a clock change is not a multiple of 24 hours.
    const auto today = LocalDayNumber(now);
    const auto day = LocalDayNumber(time);
    if (today && day && *day <= *today) return *today - *day;
    std::int64_t difference = EndOfToday(now) - time;
    // A time exactly at a midnight belongs to the day that midnight starts:
    // today's 00:00:00 is today, not yesterday.
    if (difference > 0) --difference;
    return difference / kSecondsPerDay;  // truncates toward zero
}

std::wstring FormatDateTime(std::int64_t unixTime) {
    return UserDateFormatter().FormatLocal(unixTime, L"%Y-%m-%d %H:%M:%S");
}

std::wstring FormatLongDate(std::int64_t unixTime) { return UserDateFormatter().LongDate(unixTime); }

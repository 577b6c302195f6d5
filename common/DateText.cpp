#include "DateText.h"

#include <ctime>

#include "DateFormatter.h"
#include "Seams.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Local midnight at the start of tomorrow, or 0 when the calendar cannot
// express it.
std::int64_t EndOfToday() {
    __time64_t tomorrow = seams::CurrentUnixTime() + kSecondsPerDay;
    std::tm local{};
    if (_localtime64_s(&local, &tomorrow) != 0 || local.tm_year < 0) return 0;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;  // let the zone rules decide daylight saving
    __time64_t midnight = _mktime64(&local);
    return midnight == -1 ? 0 : midnight;
}

}  // namespace

std::int64_t DaysSince(std::uint32_t unixTime) {
    std::int64_t difference = EndOfToday() - static_cast<std::int64_t>(unixTime);
    // A time exactly at a midnight belongs to the day that midnight starts:
    // today's 00:00:00 is today, not yesterday.
    if (difference > 0) --difference;
    return difference / kSecondsPerDay;  // truncates toward zero
}

std::wstring FormatDateTime(std::int64_t unixTime) {
    return UserDateFormatter().FormatLocal(unixTime, L"%Y-%m-%d %H:%M:%S");
}

std::wstring FormatLongDate(std::int64_t unixTime) { return UserDateFormatter().LongDate(unixTime); }

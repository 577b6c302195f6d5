#include "DateText.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "DateFormatter.h"
#include "Seams.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Local midnight at the start of the date in `local` (its time of day is
// ignored), or 0 when the calendar cannot express it. On a day whose clock
// change skips midnight this is the day's first existing second.
std::int64_t LocalMidnight(std::tm local) {
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;  // let the zone rules decide daylight saving
    const __time64_t midnight = _mktime64(&local);
    return midnight == -1 ? 0 : midnight;
}

// Local midnight at the start of the day after `now`'s, or 0 when the
// calendar cannot express it. Tomorrow's date comes from the calendar, not
// from adding 24 hours: the day a clock change shortens or lengthens has 23
// or 25.
std::int64_t EndOfToday(std::int64_t now) {
    std::tm local{};
    if (!ToLocalTime(now, local) || local.tm_year < 0) return 0;
    local.tm_mday += 1;
    return LocalMidnight(local);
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

std::int64_t StartOfLocalDayBefore(int days) {
    const auto today = LocalDayNumber(seams::CurrentUnixTime());
    if (!today) return 0;
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{*today - days}}};
    std::tm local{};
    local.tm_year = static_cast<int>(date.year()) - 1900;
    local.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    local.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    return LocalMidnight(local);
}

std::wstring FormatDateTime(std::int64_t unixTime) {
    return UserDateFormatter().FormatLocal(unixTime, L"%Y-%m-%d %H:%M:%S");
}

std::optional<std::string_view> LocalDateTimeText::Text(std::int64_t unixTime) {
    if (!m_valid || unixTime != m_time) {
        m_valid = false;
        std::tm local{};
        if (!ToLocalTime(unixTime, local)) return std::nullopt;
        const int year = local.tm_year + 1900;
        if (year < 1000 || year > 9999) return std::nullopt;
        const auto two = [](char* at, int value) {
            at[0] = static_cast<char>('0' + value / 10);
            at[1] = static_cast<char>('0' + value % 10);
        };
        two(m_text, year / 100);
        two(m_text + 2, year % 100);
        m_text[4] = '-';
        two(m_text + 5, local.tm_mon + 1);
        m_text[7] = '-';
        two(m_text + 8, local.tm_mday);
        m_text[10] = ' ';
        two(m_text + 11, local.tm_hour);
        m_text[13] = ':';
        two(m_text + 14, local.tm_min);
        m_text[16] = ':';
        two(m_text + 17, local.tm_sec);
        m_time = unixTime;
        m_valid = true;
    }
    return std::string_view(m_text, sizeof m_text);
}

std::wstring FormatLongDate(std::int64_t unixTime) { return UserDateFormatter().LongDate(unixTime); }

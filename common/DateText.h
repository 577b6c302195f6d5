#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Whole days from the given time to the end of today (local time): 0 for any
// time today, 1 for yesterday, negative for times after tomorrow began. The
// current time comes from seams::CurrentUnixTime.
std::int64_t DaysSince(std::uint32_t unixTime);

// The first second of the local day `days` dates before today's: the
// oldest time for which DaysSince answers at most `days`. 0 when the
// calendar cannot express it.
std::int64_t StartOfLocalDayBefore(int days);

// Local time as "%Y-%m-%d %H:%M:%S"; empty when the time cannot be converted.
std::wstring FormatDateTime(std::int64_t unixTime);

// Local times as "YYYY-MM-DD HH:MM:SS", the text FormatDateTime gives for
// every time the C library can place, written digit by digit instead of
// through a locale. It keeps the last second it formatted: rows in time
// order often share one, and the same Unix time always has the same local
// time. One object per thread.
class LocalDateTimeText {
public:
    // The 19 characters (valid until the next call); none when the time has
    // no local time or its year is not written with four digits.
    std::optional<std::string_view> Text(std::int64_t unixTime);

private:
    std::int64_t m_time = 0;
    bool m_valid = false;
    char m_text[19] = {};
};

// The local date as "%d %B %Y" in the user's locale, such as "05 July 2017"
// (UserDateFormatter: the process-wide C locale is left alone).
std::wstring FormatLongDate(std::int64_t unixTime);

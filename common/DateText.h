#pragma once
#include <cstdint>
#include <string>

// Whole days from the given time to the end of today (local time): 0 for any
// time today, 1 for yesterday, negative for times after tomorrow began. The
// current time comes from seams::CurrentUnixTime.
std::int64_t DaysSince(std::uint32_t unixTime);

// Local time as "%Y-%m-%d %H:%M:%S"; empty when the time cannot be converted.
std::wstring FormatDateTime(std::int64_t unixTime);

// The local date as "%d %B %Y" in the user's locale, such as "05 July 2017"
// (UserDateFormatter: the process-wide C locale is left alone).
std::wstring FormatLongDate(std::int64_t unixTime);

#pragma once
#include <cstdint>
#include <string>

// Whole days from the given time to the end of today (local time): 0 for any
// time today, 1 for yesterday, negative for times after tomorrow began. The
// current time comes from seams::CurrentUnixTime.
std::int64_t DaysSince(std::uint32_t unixTime);

// Local time as "%Y-%m-%d %H:%M:%S"; empty when the time cannot be converted.
std::wstring FormatDateTime(std::int64_t unixTime);

// Sets the process's whole C locale to the user's locale (GetUserLocaleName),
// then formats the local date as "%d %B %Y", such as "05 July 2017".
std::wstring FormatLongDate(std::int64_t unixTime);

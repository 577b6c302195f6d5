#pragma once
#include <cstdint>
#include <string>

// How long ago, for the users tree's recent groups: "Today", "Yesterday",
// the long date for 2 to 7 days, then "Older than 1 week", "Older than 1
// month", "Older than 1 year". Labels never contain ":".
std::wstring DaysAgoLabel(std::int64_t days);

#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The statements of a period export. Both keep the messages of
// [start, end) (Unix times) sent by a known user, of the conversations
// given (none: all), leaving out deleted messages.

// One value: how many messages the export will write.
std::wstring PeriodCountQuery(std::int64_t start, std::int64_t end, const std::vector<int>& conversationIds);

// Four columns per message, oldest first (message id among equal times):
//   0 the stored time;
//   1 NULL when that is a whole number of seconds from 1970-01-01 to
//     kPlainLocalTimeEnd, else SQLite's local date and time of it as
//     "YYYY-MM-DD HH:MM:SS" ("" when it has none);
//   2 the sender's display name;
//   3 the stored body.
// Within that range SQLite's local time of a Unix time is the C library's
// localtime of it, which the caller formats itself (LocalDateTimeText)
// instead of having SQLite format every row; outside it SQLite maps the
// year into its own range first, so SQLite's text is taken as it is.
std::wstring PeriodRowsQuery(std::int64_t start, std::int64_t end, const std::vector<int>& conversationIds);

// The last Unix time SQLite hands to localtime unchanged (2038-01-18 00:00 UTC).
inline constexpr std::int64_t kPlainLocalTimeEnd = 2147385600;

#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The statements of a period export. Both keep the messages of
// [start, end) (Unix times) sent by a known user, of the conversations
// given (none: all), leaving out deleted messages.

// One value: how many messages the export will write.
std::wstring PeriodCountQuery(std::int64_t start, std::int64_t end, const std::vector<int>& conversationIds);

// Three columns per message, oldest first (message id among equal times):
// local date and time as "YYYY-MM-DD HH:MM:SS", the sender's display name,
// the stored body.
std::wstring PeriodRowsQuery(std::int64_t start, std::int64_t end, const std::vector<int>& conversationIds);

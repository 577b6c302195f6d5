#pragma once
#include <compare>
#include <cstdint>
#include <limits>
#include <string>

#include "MessageRecord.h"

// A message's place in the history's order: by time, then by message id
// (skype_id) among the messages of one second. Pages and the viewer's lists
// follow it, so messages that share a second keep one order everywhere and
// a page's edge is a message, not a second.
struct MessageKey {
    std::int64_t time = 0;
    std::int64_t messageId = 0;
    auto operator<=>(const MessageKey&) const = default;
};

inline MessageKey KeyOf(const MessageRecord& record) { return {record.timestamp, record.messageId}; }

// Keys before and after every message of a second (message ids are 32-bit).
inline MessageKey StartOfSecond(std::int64_t time) {
    return {time, std::int64_t{std::numeric_limits<int>::min()} - 1};
}
inline MessageKey EndOfSecond(std::int64_t time) { return {time, std::int64_t{std::numeric_limits<int>::max()} + 1}; }

// The condition, on the Messages columns skype_timestamp and skype_id behind
// `prefix` ("" or "mess."), for the messages before the key (older) or after
// it, the key itself excluded. It bounds the time, so SQLite seeks on a time
// index and filters only the rows of the key's own second.
std::wstring KeyCondition(const std::wstring& prefix, const MessageKey& key, bool older);

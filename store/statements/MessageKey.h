#pragma once
#include <compare>
#include <cstdint>
#include <limits>
#include <string>

#include "MessageRecord.h"

// A message's place in the history's order: by time, then by its row id
// (Messages.id, the order the history stored them) among the messages of
// one second. Pages and the viewer's lists follow it, so messages that share
// a second keep one order everywhere and a page's edge is a message, not a
// second. The time indexes hold the row id as their last column, so pages
// in this order need no sorting.
struct MessageKey {
    std::int64_t time = 0;
    std::int64_t rowId = 0;
    auto operator<=>(const MessageKey&) const = default;
};

inline MessageKey KeyOf(const MessageRecord& record) { return {record.timestamp, record.rowId}; }

// Keys before and after every message of a second (row ids are 32-bit here).
inline MessageKey StartOfSecond(std::int64_t time) {
    return {time, std::int64_t{std::numeric_limits<int>::min()} - 1};
}
inline MessageKey EndOfSecond(std::int64_t time) { return {time, std::int64_t{std::numeric_limits<int>::max()} + 1}; }

// The condition, on the Messages columns skype_timestamp and id behind
// `prefix` ("" or "mess."), for the messages before the key (older) or after
// it, the key itself excluded. It bounds the time, so SQLite seeks on a time
// index and filters only the rows of the key's own second.
std::wstring KeyCondition(const std::wstring& prefix, const MessageKey& key, bool older);

#pragma once
#include <cstdint>
#include <ctime>
#include <vector>

#include "RowCallbacks.h"

// Statements behind the viewer's date tree. `ids` are conversation
// skype_ids; an empty list means every conversation. Deleted messages never
// count. Dates are C tm records (months 0 to 11, years from 1900) in local
// time; date lists are appended to.

// (display name, type) of the conversation of the message sent at `time`;
// `out` unchanged when there is none.
void SelectConversationByTimestamp(std::int64_t time, TextAndInt& out);

// The conversations with messages on the local day that starts at
// `dayStart`: skype_id -> (type, display name).
void SelectConversationsOfDay(const std::vector<int>& ids, std::int64_t dayStart, ConversationMap& out);

// The first message time at or after `time`; 0 when none.
std::int64_t SelectFirstMessageTimeSince(const std::vector<int>& ids, std::int64_t time);

// One date per local year that holds messages, newest first: every field 0
// but the year.
void SelectMessageYears(const std::vector<int>& ids, std::vector<std::tm>& out);

// One date per local month of `year`'s year that holds messages, newest
// first: `year` with that month.
void SelectMessageMonths(const std::tm& year, const std::vector<int>& ids, std::vector<std::tm>& out);

// One date per local day of `month`'s month that holds messages, newest
// first: `month` with that day.
void SelectMessageDays(const std::tm& month, const std::vector<int>& ids, std::vector<std::tm>& out);

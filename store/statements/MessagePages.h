#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "MessageRecord.h"

// Pages of messages of the given conversations (their skype_ids; an empty
// list means every conversation), without deleted ones.

// " limit 50".
std::wstring MakeLimitClause();

// What lies beyond a page by id.
inline constexpr int kOlderMessagesExist = 1;
inline constexpr int kNewerMessagesExist = 2;

// Pivot -1 starts from the newest message (backward) or the oldest
// (forward). A backward page holds the 50 messages just below the pivot,
// newest first; a forward page the 50 just above it, oldest first. Returns
// kNewerMessagesExist and/or kOlderMessagesExist, 0 for an empty page.
int SelectMessagePageById(const std::vector<int>& ids, int pivot, bool backward, MessagePage& page);

// The 50 messages before (backward, newest first) or after (oldest first)
// the time; time -1 means no time limit.
void SelectMessagePageByTime(const std::vector<int>& ids, bool backward, std::int64_t time, MessagePage& page);

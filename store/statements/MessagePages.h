#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MessageKey.h"
#include "MessageRecord.h"

// Pages of messages of the given conversations (their skype_ids; an empty
// list means every conversation), without deleted ones, in the order of
// MessageKey.

// " limit 50".
std::wstring MakeLimitClause();

// The 50 messages just before the pivot (backward, newest first) or just
// after it (oldest first), the pivot itself excluded; no pivot starts from
// the newest (backward) or the oldest message.
void SelectMessagePage(const std::vector<int>& ids, const std::optional<MessageKey>& pivot, bool backward,
                       MessagePage& page);

// What lies beyond a page's messages.
inline constexpr int kOlderMessagesExist = 1;
inline constexpr int kNewerMessagesExist = 2;
// kNewerMessagesExist and/or kOlderMessagesExist; 0 for an empty page.
int MessagesBeyondPage(const std::vector<int>& ids, const MessagePage& page);

// Whether a message lies before (older) or after the key.
bool HasMessagesBeyond(const std::vector<int>& ids, const MessageKey& key, bool older);

// Whether a message lies strictly between the two keys.
bool HasMessagesBetween(const std::vector<int>& ids, const MessageKey& after, const MessageKey& before);

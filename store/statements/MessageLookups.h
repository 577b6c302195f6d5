#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "MessageKey.h"
#include "MessageRecord.h"
#include "RowCallbacks.h"

// Lookups by a message's skype_id. Deleted messages are not found, except
// by SelectMessageTimestamp. List results are appended to the caller's
// container.

// The message with its conversation's identity and its row id (its place
// among the messages of its second); false and `out` unchanged when there
// is none.
bool SelectMessageById(int messageId, MessageRecord& out);

// What a new-message event hands the viewer: the visible messages stored
// in rows above `aboveRowId` (Messages.id; none: no such rows) and those with
// first < skype_id <= last, as SelectMessageById reads them, in no order and
// at most `limit` of them. `highest` is the history's highest row id,
// deleted rows included, and `open` the store's open (HistoryOpenNumber)
// whose file the statement read, both as the same statement saw them (left
// alone when no message came). False when the statement failed.
struct NewMessageRows {
    MessagePage records;
    std::int64_t highest = 0;
    std::uint64_t open = 0;
};
bool SelectNewMessageRows(const std::optional<std::int64_t>& aboveRowId, int first, int last, int limit,
                          NewMessageRows& out);

// The history file the store reads now (its open, HistoryOpenNumber) and the
// highest row id in it, deleted rows included: 0 when it holds no message,
// none when it could not be read (then `open` is the number from before the
// try, so a file opened meanwhile has a higher one).
struct HistoryTop {
    std::uint64_t open = 0;
    std::optional<std::int64_t> highest;
};
HistoryTop SelectHistoryTop();

// Names of the members of the message's conversation.
void SelectMessageMemberNames(int messageId, TextList& out);

// "" when none.
std::wstring SelectConversationDisplayNameByMessage(int messageId);
std::wstring SelectConversationIdentityByMessage(int messageId);

// -1 when none.
int SelectConversationIdByMessage(int messageId);
// The visible message's conversation and place in the history's order, read
// from its own row (its conversation's row may have been lost).
bool SelectMessagePlace(int messageId, int& conversation, MessageKey& key);
int SelectConversationIdByTimestamp(std::int64_t time);

// Deleted messages included; 0 when none.
std::int64_t SelectMessageTimestamp(int messageId);

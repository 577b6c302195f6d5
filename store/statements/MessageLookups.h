#pragma once
#include <cstdint>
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

// Names of the members of the message's conversation.
void SelectMessageMemberNames(int messageId, TextList& out);

// Conversations of the messages first < skype_id <= last.
void SelectConversationIdsByMessageRange(int first, int last, IdList& out);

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

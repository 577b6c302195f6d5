#pragma once
#include <cstdint>
#include <vector>

// Deleting history. Messages are soft-deleted (isdeleted = 1); a
// conversation and its member rows go outright. Neither opens a transaction:
// callers that delete several things bracket them with BeginTransaction and
// CommitTransaction.

// Removes the conversation and its member rows and soft-deletes its
// messages; returns the code of the last statement.
int DeleteConversation(int conversationId);

// Soft-deletes the message and returns how many visible messages its
// conversation keeps; at 0 the conversation is deleted as well and 0 is
// returned.
int DeleteMessage(int messageId);

// Soft-deletes the visible messages of the conversations whose time stamp
// lies in [start, end), drops their bookmarks and deletes each of those
// conversations that has no visible message left. Returns how many messages
// were deleted; no ids or an empty period delete nothing.
int DeleteMessagesInPeriod(const std::vector<int>& conversationIds, std::int64_t start, std::int64_t end);

#pragma once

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

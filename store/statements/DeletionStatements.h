#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// Deleting history. Messages are soft-deleted (isdeleted = 1); a
// conversation and its member rows go outright, and a message's bookmark
// with the message. None of these opens a transaction: a delete runs them
// through RunDeletion, which keeps them only when every statement was
// written. Each stops at the first statement that fails and answers its
// SQLite code (0: every statement was written); its counts then mean
// nothing.

// What a delete answers: whether it was written, and what it counted.
struct DeletionCount {
    int code = 0;  // 0, or the code of the first statement that failed
    int count = 0;
    bool Written() const { return code == 0; }
};

// Removes the conversation and its member rows and soft-deletes its
// messages; the code.
int DeleteConversation(int conversationId);

// Soft-deletes the message and drops its bookmark; counts how many visible
// messages its conversation keeps. At 0 the conversation is deleted as well.
DeletionCount DeleteMessage(int messageId);

// Soft-deletes the visible messages of the conversations whose time stamp
// lies in [start, end), drops their bookmarks and deletes each of those
// conversations that has no visible message left. Counts the messages
// deleted; no ids or an empty period delete nothing.
DeletionCount DeleteMessagesInPeriod(const std::vector<int>& conversationIds, std::int64_t start, std::int64_t end);

// One delete as the user asked for it: runs `statements` (which answer as
// the deletes above) in a transaction begun here and commits it only when
// they answer 0 and the commit goes through. Otherwise nothing of it is
// kept, and the user is told once, with the reason, that nothing was
// deleted; damage met on the way (the file damaged or no database) is told
// only as damage, by the set-aside it starts. True when committed. Call it
// outside any transaction and holding none of the store's locks.
bool RunDeletion(const std::function<int()>& statements);

#pragma once
#include <cstdint>
#include <optional>
#include <vector>

// Deleting whole conversations, or their messages within a period, as the
// left pane's "Clear history" commands ask through Commander::DeleteChats.
// Conversations are named by id, never found through a message time.

// Local times [start, end) in seconds since 1970.
struct DeletionPeriod {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

struct ChatDeletionResult {
    // Visible messages that were deleted.
    int deletedMessages = 0;
    // Conversations that went as a whole (all of them without a period;
    // with one, those left without a visible message).
    std::vector<int> deletedConversations;
    // Messages whose bookmarks went with them.
    std::vector<int> removedBookmarks;
    bool DeletedAnything() const { return deletedMessages > 0 || !deletedConversations.empty(); }
};

// Runs in one transaction of the history store (RunDeletion), kept only
// when every statement was written; otherwise nothing was deleted, the user
// was told why, and the result is empty. An empty id list deletes nothing.
ChatDeletionResult DeleteChatHistory(const std::vector<int>& conversationIds,
                                     const std::optional<DeletionPeriod>& period);

#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ChatDeletion.h"

// Commander::DeleteChats apart from the window: ask, delete in one
// transaction, then let the views drop what went.
struct DeleteChatsViews {
    // Asks the user; true to go ahead.
    std::function<bool(const std::wstring& question)> confirm;
    // The grid and the message cache drop every row of these conversations
    // (before the cache frees them).
    std::function<void(const std::vector<int>& conversationIds)> dropConversations;
    // The bookmarks tree drops the item of a message whose bookmark went.
    std::function<void(int messageId)> dropBookmark;
    // The grid shows what is left.
    std::function<void()> refresh;
};

// True only when something was deleted. No ids: nothing is asked.
bool DeleteChats(const std::vector<int>& conversationIds, const std::optional<DeletionPeriod>& period,
                 const std::wstring& question, const DeleteChatsViews& views);

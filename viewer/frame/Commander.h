#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ChatDeletion.h"

// What the grid and the left pane ask of the history window. Called on the
// window's own thread only.
class Commander {
public:
    // Makes the grid row of the message current, selected and visible.
    // Nothing happens for tag 0 or message id -1.
    virtual void SelectMessage(int tag, int messageId) = 0;
    // Deletes whole conversations (no period) or their messages in the
    // period [start, end), after asking with `question`; one transaction.
    // Their rows leave the grid and the message cache, their bookmarks the
    // bookmarks tree. True only when something was deleted: an empty id
    // list asks nothing and answers false, and so does a refusal.
    virtual bool DeleteChats(const std::vector<int>& conversationIds, const std::optional<DeletionPeriod>& period,
                             const std::wstring& question) = 0;
    // The bookmarks tree drops the item of a message whose bookmark the
    // store no longer holds (deleted with the message); nothing when it has
    // none.
    virtual void DropBookmark(int messageId) = 0;
    // The stored texts of the bookmarked ones among the messages, in the
    // order of the ids.
    virtual void GetBookmarkTexts(const std::vector<int>& messageIds, std::vector<std::wstring>& texts) = 0;

protected:
    ~Commander() = default;
};

/*
 * Asks, deletes through DeleteChatHistory, then tells the views; empty ids, a refusal or a result
 * that deleted nothing return false before any view callback, and each unset callback is skipped.
 */
#include "DeleteChatsFlow.h"

bool DeleteChats(const std::vector<int>& conversationIds, const std::optional<DeletionPeriod>& period,
                 const std::wstring& question, const DeleteChatsViews& views) {
    if (conversationIds.empty()) return false;
    if (views.confirm && !views.confirm(question)) return false;
    const ChatDeletionResult result = DeleteChatHistory(conversationIds, period);
    if (!result.DeletedAnything()) return false;
    if (views.dropConversations) views.dropConversations(conversationIds);
    if (views.dropBookmark)
        for (int messageId : result.removedBookmarks) views.dropBookmark(messageId);
    if (views.refresh) views.refresh();
    return true;
}

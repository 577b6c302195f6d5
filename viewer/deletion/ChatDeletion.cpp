/*
 * Clears chat history inside one store transaction: DeleteChatHistory hands DeleteInTransaction to
 * RunDeletion, and every query and delete runs through one StatementChain. Its Code() holds the
 * code of the first statement that failed, so later steps check it before acting. Without a
 * period, whole conversations are deleted by id. With a period, only the messages inside it go,
 * and any conversation that disappears along with them is reported.
 */
#include "ChatDeletion.h"

#include <string>

#include "DeletionStatements.h"
#include "NumberText.h"
#include "RowCallbacks.h"
#include "SqlText.h"
#include "StatementChain.h"

namespace {

// The visible messages of the conversations (within the period).
std::wstring MessageCondition(const std::vector<int>& ids, const std::optional<DeletionPeriod>& period) {
    std::wstring where = L" where conv_id" + MakeIdCondition(ids) + L" and isdeleted is null";
    // The period is half-open on skype_timestamp: a message stamped exactly at end stays, so it
    // can fall into a following period.
    if (period)
        where += L" and skype_timestamp >= " + Int64ToText(period->start) + L" and skype_timestamp < " +
                 Int64ToText(period->end);
    return where;
}

int CountVisible(StatementChain& chain, int conversationId) {
    int count = 0;
    chain.Run(L"select count(*) from Messages where conv_id = " + FormatDecimal(conversationId) +
                  L" and isdeleted is null;",
              RowToInt, &count);
    return count;
}

bool ConversationExists(StatementChain& chain, int conversationId) {
    int count = 0;
    chain.Run(L"select count(*) from Conversations where skype_id = " + FormatDecimal(conversationId) + L";",
              RowToInt, &count);
    return count > 0;
}

// The statements of one clear, inside the caller's transaction: fills
// `result` and answers 0, or the code of the first statement that failed.
int DeleteInTransaction(const std::vector<int>& conversationIds, const std::optional<DeletionPeriod>& period,
                        ChatDeletionResult& result) {
    StatementChain chain;
    const std::wstring condition = MessageCondition(conversationIds, period);
    // Bookmarked message ids are read before anything is deleted, because afterwards those
    // messages no longer match the condition.
    chain.Run(L"select message_id from Bookmarks where message_id in (select skype_id from Messages" + condition +
                  L");",
              RowToIdList, &result.removedBookmarks);

    if (!period) {
        chain.Run(L"select count(*) from Messages" + condition + L";", RowToInt, &result.deletedMessages);
        chain.Run(L"delete from Bookmarks where message_id in (select skype_id from Messages" + condition + L");");
        for (int id : conversationIds) {
            if (chain.Code() != 0) break;
            // An id with neither a conversation row nor a visible message is skipped, so an
            // unknown or already cleared conversation is not reported as deleted.
            if (!ConversationExists(chain, id) && CountVisible(chain, id) == 0) continue;
            if (!chain.Take(DeleteConversation(id))) break;
            result.deletedConversations.push_back(id);
        }
    } else {
        // Existing conversations are recorded before the delete, so that afterwards a conversation
        // whose row went with its last messages can be told apart from one that never existed.
        std::vector<int> existing;
        for (int id : conversationIds)
            if (ConversationExists(chain, id)) existing.push_back(id);
        if (chain.Code() == 0) {
            const DeletionCount deleted = DeleteMessagesInPeriod(conversationIds, period->start, period->end);
            chain.Take(deleted.code);
            result.deletedMessages = deleted.count;
        }
        for (int id : existing)
            if (!ConversationExists(chain, id)) result.deletedConversations.push_back(id);
    }
    return chain.Code();
}

}  // namespace

ChatDeletionResult DeleteChatHistory(const std::vector<int>& conversationIds,
                                     const std::optional<DeletionPeriod>& period) {
    ChatDeletionResult result;
    // An empty list returns before any transaction is opened.
    if (conversationIds.empty()) return result;
    // What a failed clear counted was never kept: it reports nothing.
    if (!RunDeletion([&] { return DeleteInTransaction(conversationIds, period, result); })) return {};
    return result;
}

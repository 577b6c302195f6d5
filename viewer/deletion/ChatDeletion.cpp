#include "ChatDeletion.h"

#include <string>

#include "DeletionStatements.h"
#include "HistoryTransaction.h"
#include "NumberText.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SqlText.h"

namespace {

// The visible messages of the conversations (within the period).
std::wstring MessageCondition(const std::vector<int>& ids, const std::optional<DeletionPeriod>& period) {
    std::wstring where = L" where conv_id" + MakeIdCondition(ids) + L" and isdeleted is null";
    if (period)
        where += L" and skype_timestamp >= " + Int64ToText(period->start) + L" and skype_timestamp < " +
                 Int64ToText(period->end);
    return where;
}

int CountVisible(int conversationId) {
    int count = 0;
    RunQuery(L"select count(*) from Messages where conv_id = " + FormatDecimal(conversationId) +
                 L" and isdeleted is null;",
             RowToInt, &count);
    return count;
}

bool ConversationExists(int conversationId) {
    int count = 0;
    RunQuery(L"select count(*) from Conversations where skype_id = " + FormatDecimal(conversationId) + L";",
             RowToInt, &count);
    return count > 0;
}

}  // namespace

ChatDeletionResult DeleteChatHistory(const std::vector<int>& conversationIds,
                                     const std::optional<DeletionPeriod>& period) {
    ChatDeletionResult result;
    if (conversationIds.empty()) return result;
    HistoryTransaction transaction;

    const std::wstring condition = MessageCondition(conversationIds, period);
    RunQuery(L"select message_id from Bookmarks where message_id in (select skype_id from Messages" + condition +
                 L");",
             RowToIdList, &result.removedBookmarks);

    if (!period) {
        RunQuery(L"select count(*) from Messages" + condition + L";", RowToInt, &result.deletedMessages);
        RunQuery(L"delete from Bookmarks where message_id in (select skype_id from Messages" + condition + L");",
                 nullptr, nullptr);
        for (int id : conversationIds) {
            if (!ConversationExists(id) && CountVisible(id) == 0) continue;
            DeleteConversation(id);
            result.deletedConversations.push_back(id);
        }
    } else {
        std::vector<int> existing;
        for (int id : conversationIds)
            if (ConversationExists(id)) existing.push_back(id);
        result.deletedMessages = DeleteMessagesInPeriod(conversationIds, period->start, period->end);
        for (int id : existing)
            if (!ConversationExists(id)) result.deletedConversations.push_back(id);
    }
    transaction.Commit();
    return result;
}

#include "DeletionStatements.h"

#include <string>

#include "DbCriticalSection.h"
#include "HistoryFileCheck.h"
#include "HistoryNotices.h"
#include "HistoryTransaction.h"
#include "HistoryWriteNotice.h"
#include "RowCallbacks.h"
#include "SqlText.h"
#include "StatementChain.h"

int DeleteConversation(int conversationId) {
    // One step for the plug-in's other threads: none sees the conversation
    // half deleted.
    DbLock lock;
    const std::wstring id = FormatDecimal(conversationId);
    StatementChain chain;
    chain.Run(L"delete from Conversations where skype_id = " + id + L";");
    chain.Run(L"update messages set isdeleted = 1 where conv_id = " + id + L";");
    chain.Run(L"delete from ConversationsToUsers where convo_id = " + id + L";");
    return chain.Code();
}

DeletionCount DeleteMessage(int messageId) {
    DbLock lock;
    const std::wstring id = FormatDecimal(messageId);
    StatementChain chain;
    int conversationId = -1;
    int remaining = 0;
    chain.Run(L"select conv_id from messages where skype_id = " + id + L";", RowToInt, &conversationId);
    chain.Run(L"update Messages set isdeleted = 1 where skype_id = " + id + L";");
    // Through the chain, so a statement that does not even compile stops it.
    chain.Run(L"delete from Bookmarks where message_id = " + id + L";");
    chain.Run(L"select Count(*) from Messages where messages.conv_id = " + FormatDecimal(conversationId) +
                  L" and isdeleted is null",
              RowToInt, &remaining);
    if (chain.Code() == 0 && remaining == 0) chain.Take(DeleteConversation(conversationId));
    return {chain.Code(), remaining};
}

DeletionCount DeleteMessagesInPeriod(const std::vector<int>& conversationIds, std::int64_t start, std::int64_t end) {
    if (conversationIds.empty() || start >= end) return {};
    DbLock lock;
    const std::wstring visibleInPeriod = L"conv_id" + MakeIdCondition(conversationIds) +
                                         L" and isdeleted is null and skype_timestamp >= " + std::to_wstring(start) +
                                         L" and skype_timestamp < " + std::to_wstring(end);
    StatementChain chain;
    IdList touched;
    if (!chain.Run(L"select distinct conv_id from Messages where " + visibleInPeriod + L";", RowToIdList, &touched) ||
        touched.empty())
        return {chain.Code(), 0};
    int count = 0;
    chain.Run(L"select count(*) from Messages where " + visibleInPeriod + L";", RowToInt, &count);
    chain.Run(L"delete from Bookmarks where message_id in (select skype_id from Messages where " + visibleInPeriod +
              L");");
    chain.Run(L"update Messages set isdeleted = 1 where " + visibleInPeriod + L";");
    // Only a conversation this call emptied goes, as when deleting one message.
    for (int conversationId : touched) {
        int remaining = 0;
        if (!chain.Run(L"select count(*) from Messages where conv_id = " + FormatDecimal(conversationId) +
                           L" and isdeleted is null;",
                       RowToInt, &remaining))
            break;
        if (remaining == 0 && !chain.Take(DeleteConversation(conversationId))) break;
    }
    return {chain.Code(), count};
}

bool RunDeletion(const std::function<int()>& statements) {
    int code = 0;
    {
        // A statement that meets damage has the file set aside at once,
        // inside the transaction; what that tells waits until the store's
        // lock is left.
        HeldHistoryNotices told;
        HistoryTransaction transaction;
        code = statements();
        if (code == 0)
            code = transaction.Commit();
        else
            transaction.Rollback();
    }
    // Damage was told as damage by the statement that met it (every
    // statement of a delete runs through the store's query runner): the
    // history is a new file now, or closed, and "cannot be written" would be
    // a second, wrong account of the same failure.
    if (code != 0 && !IsDamageCode(code)) TellDeletionNotWritten(code);
    return code == 0;
}

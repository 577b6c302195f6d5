#include "DeletionStatements.h"

#include "DbCriticalSection.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SqlText.h"

#include <string>

int DeleteConversation(int conversationId) {
    // One step for the plug-in's other threads: none sees the conversation
    // half deleted.
    DbLock lock;
    const std::wstring id = FormatDecimal(conversationId);
    RunQuery(L"delete from Conversations where skype_id = " + id + L";", nullptr, nullptr);
    RunQuery(L"update messages set isdeleted = 1 where conv_id = " + id + L";", nullptr, nullptr);
    return RunQuery(L"delete from ConversationsToUsers where convo_id = " + id + L";", nullptr, nullptr);
}

int DeleteMessage(int messageId) {
    DbLock lock;
    const std::wstring id = FormatDecimal(messageId);
    int conversationId = -1;
    RunQuery(L"select conv_id from messages where skype_id = " + id + L";", RowToInt, &conversationId);
    RunQuery(L"update Messages set isdeleted = 1 where skype_id = " + id + L";", nullptr, nullptr);
    int remaining = 0;
    RunQuery(L"select Count(*) from Messages where messages.conv_id = " + FormatDecimal(conversationId) +
                 L" and isdeleted is null",
             RowToInt, &remaining);
    if (remaining != 0) return remaining;
    DeleteConversation(conversationId);
    return 0;
}

int DeleteMessagesInPeriod(const std::vector<int>& conversationIds, std::int64_t start, std::int64_t end) {
    if (conversationIds.empty() || start >= end) return 0;
    DbLock lock;
    const std::wstring visibleInPeriod = L"conv_id" + MakeIdCondition(conversationIds) +
                                         L" and isdeleted is null and skype_timestamp >= " + std::to_wstring(start) +
                                         L" and skype_timestamp < " + std::to_wstring(end);
    IdList touched;
    RunQuery(L"select distinct conv_id from Messages where " + visibleInPeriod + L";", RowToIdList,
             &touched);
    if (touched.empty()) return 0;
    int count = 0;
    RunQuery(L"select count(*) from Messages where " + visibleInPeriod + L";", RowToInt, &count);
    RunQuery(L"delete from Bookmarks where message_id in (select skype_id from Messages where " + visibleInPeriod +
                 L");",
             nullptr, nullptr);
    RunQuery(L"update Messages set isdeleted = 1 where " + visibleInPeriod + L";", nullptr, nullptr);
    // Only a conversation this call emptied goes, as when deleting one message.
    for (int conversationId : touched) {
        int remaining = 0;
        RunQuery(L"select count(*) from Messages where conv_id = " + FormatDecimal(conversationId) +
                     L" and isdeleted is null;",
                 RowToInt, &remaining);
        if (remaining == 0) DeleteConversation(conversationId);
    }
    return count;
}

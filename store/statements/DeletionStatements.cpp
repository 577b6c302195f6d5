#include "DeletionStatements.h"

#include "DbCriticalSection.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SqlText.h"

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

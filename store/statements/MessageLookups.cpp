/*
 * Reads single messages and facts about them from the history. Each lookup writes its id or time
 * into SQL text and passes the caller's output as context to a row callback, which casts it back
 * and fills it. Lookups by message id match Messages.skype_id, and most of them filter out rows
 * whose isdeleted is set. When no row comes back, the output keeps its starting value, which is
 * the not-found result: -1, 0, empty text or false.
 */
#include "MessageLookups.h"

#include "ColumnReaders.h"
#include "HistoryConnection.h"
#include "MessageRows.h"
#include "QueryRunner.h"
#include "SqlText.h"

namespace {

std::wstring WithId(const wchar_t* head, std::int64_t id, const wchar_t* tail) {
    std::wostringstream text = MakeCLocaleStream();
    text << head << id << tail;
    return text.str();
}

// found tells a matched row from the defaults, since 0 is a possible conversation or time.
struct MessagePlace {
    bool found = false;
    int conversation = 0;
    MessageKey key;
};

int RowToNewMessageRow(void* context, sqlite3_stmt* statement) {
    auto& rows = *static_cast<NewMessageRows*>(context);
    RowToMessage(&rows.records, statement);
    // Column 9 is the max(id) subquery, the same on every row, so each row overwrites it with one
    // value.
    rows.highest = ColumnInt64(statement, 9);
    // The statement holds the connection's lock: the file it reads.
    rows.open = HistoryOpenNumber();
    return 0;
}

int RowToHistoryTop(void* context, sqlite3_stmt* statement) {
    auto& top = *static_cast<HistoryTop*>(context);
    top.highest = ColumnInt64(statement, 0);
    top.open = HistoryOpenNumber();
    return 0;
}

int RowToMessagePlace(void* context, sqlite3_stmt* statement) {
    auto& place = *static_cast<MessagePlace*>(context);
    // Column order follows SelectMessagePlace's select list: conv_id, skype_timestamp, id.
    place = {true, ColumnInt(statement, 0), {ColumnInt64(statement, 1), ColumnInt64(statement, 2)}};
    return 0;
}

}  // namespace

bool SelectMessageById(int messageId, MessageRecord& out) {
    MessagePage found;
    RunQuery(WithId(L"select mess.body, u.[name], mess.[skype_timestamp], mess.[conv_id], mess.[skype_id], "
                    L"mess.[type], conv.[identity], mess.[skype_date], mess.[id] from Messages mess inner join [Users] u on "
                    L"u.[skype_id] = mess.[sender_id] inner join [Conversations] conv on conv.[skype_id] = "
                    L"mess.[conv_id] where mess.[skype_id] = ",
                    messageId, L" and mess.isdeleted is null"),
             RowToMessage, &found);
    // Rows are collected into a page and the first is taken; none means the message is missing or
    // deleted.
    if (found.empty()) return false;
    out = found.front();
    return true;
}

bool SelectNewMessageRows(const std::optional<std::int64_t>& aboveRowId, int first, int last, int limit,
                          NewMessageRows& out) {
    std::wostringstream query = MakeCLocaleStream();
    // The highest row id is read once per statement; the rows are found by
    // the row id's and the skype_id's indexes, the two sides of the "or".
    query << L"select mess.body, u.[name], mess.[skype_timestamp], mess.[conv_id], mess.[skype_id], mess.[type], "
             L"conv.[identity], mess.[skype_date], mess.[id], (select max(id) from Messages) from Messages mess "
             L"inner join [Users] u on u.[skype_id] = mess.[sender_id] inner join [Conversations] conv on "
             L"conv.[skype_id] = mess.[conv_id] where (";
    // For example, aboveRowId 50, first 10, last 20 gives id > 50 or (skype_id > 10 and skype_id
    // <= 20); without aboveRowId only the skype_id range applies, and limit caps the rows.
    if (aboveRowId) query << L"mess.[id] > " << *aboveRowId << L" or ";
    query << L"(mess.[skype_id] > " << first << L" and mess.[skype_id] <= " << last
          << L")) and mess.isdeleted is null limit " << limit;
    // True only when the runner returns 0.
    return RunQueryReportingFailure(query.str(), RowToNewMessageRow, &out) == 0;
}

HistoryTop SelectHistoryTop() {
    HistoryTop top;
    // Set before the query as well, so the number is filled even when the query fails and no row
    // arrives.
    top.open = HistoryOpenNumber();
    // ifnull makes an empty Messages table yield one row with 0.
    RunQueryReportingFailure(L"select ifnull(max(id), 0) from Messages", RowToHistoryTop, &top);
    return top;
}

void SelectMessageMemberNames(int messageId, TextList& out) {
    // Names of every member of the message's conversation, joined through ConversationsToUsers on
    // conv_id.
    RunQuery(WithId(L"select users.[name] from Messages mess inner join [ConversationsToUsers] conv on "
                    L"mess.[conv_id] = conv.[convo_id] inner join [Users] users on users.[skype_id] = "
                    L"conv.[user_id] where mess.[skype_id] =",
                    messageId, L" and mess.[isdeleted] is null"),
             RowToTextList, &out);
}

std::wstring SelectConversationDisplayNameByMessage(int messageId) {
    std::wstring name;
    RunQuery(WithId(L"select conv.displayname from Messages mess inner join Conversations conv on conv.skype_id = "
                    L"mess.conv_id where mess.skype_id = ",
                    messageId, L" and mess.isdeleted is null"),
             RowToText, &name);
    return name;
}

std::wstring SelectConversationIdentityByMessage(int messageId) {
    std::wstring identity;
    RunQuery(WithId(L"select conv.identity from Messages mess inner join Conversations conv on conv.skype_id = "
                    L"mess.conv_id where mess.skype_id = ",
                    messageId, L" and mess.isdeleted is null"),
             RowToText, &identity);
    return identity;
}

int SelectConversationIdByMessage(int messageId) {
    int id = -1;
    RunQuery(WithId(L"select conv_id from Messages where skype_id = ", messageId, L" and isdeleted is null"),
             RowToInt, &id);
    return id;
}

int SelectConversationIdByTimestamp(std::int64_t time) {
    int id = -1;
    // Matches a message whose timestamp equals this second exactly, not a range.
    RunQuery(WithId(L"select conv_id from Messages where skype_timestamp = ", time, L" and isdeleted is null"),
             RowToInt, &id);
    return id;
}

std::int64_t SelectMessageTimestamp(int messageId) {
    std::int64_t time = 0;
    // Unlike the other message lookups, this one does not filter deleted messages; 0 means no row.
    RunQuery(WithId(L"select skype_timestamp from Messages where skype_id = ", messageId, L""), RowToInt64, &time);
    return time;
}

bool SelectMessagePlace(int messageId, int& conversation, MessageKey& key) {
    MessagePlace place;
    RunQuery(WithId(L"select conv_id, skype_timestamp, id from Messages where skype_id = ", messageId,
                    L" and isdeleted is null"),
             RowToMessagePlace, &place);
    // On false, conversation and key are left as the caller passed them.
    if (!place.found) return false;
    conversation = place.conversation;
    key = place.key;
    return true;
}

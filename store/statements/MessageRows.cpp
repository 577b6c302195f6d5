#include "MessageRows.h"

#include <ctime>

#include "ColumnReaders.h"
#include "HistoryConnection.h"
#include "QueryRunner.h"

namespace {

struct LocalDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// A time the C library cannot place reads as no date at all.
LocalDate LocalDateOf(std::int64_t unixTime) {
    __time64_t time = unixTime;
    std::tm local{};
    if (_localtime64_s(&local, &time) != 0) return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

int RowToMessageWithDayMark(void* context, sqlite3_stmt* statement) {
    DayMarkRun& run = *static_cast<DayMarkRun*>(context);
    MessageRecord record;
    record.body = ColumnText(statement, 1);
    record.sender = ColumnText(statement, 0);
    record.timestamp = ColumnInt64(statement, 2);
    record.conversationId = ColumnInt(statement, 3);
    record.rowId = ColumnInt(statement, 4);
    record.messageId = ColumnInt(statement, 5);
    record.flags = kFilledByStore;
    record.direction = kDirectionUndecided;
    record.day = ColumnInt64(statement, 7);

    const LocalDate date = LocalDateOf(record.timestamp);
    const bool startsRun = !run.hasPrevious || date.year != run.year || date.month != run.month ||
                           date.day != run.day || record.conversationId != run.conversationId;
    if (startsRun) {
        if (run.backward) {
            // The row before is newer: it was the oldest of its run.
            if (!run.page.empty()) run.page.back().flags |= kFirstOfLocalDay;
        } else {
            record.flags |= kFirstOfLocalDay;
        }
    }
    run.hasPrevious = true;
    run.year = date.year;
    run.month = date.month;
    run.day = date.day;
    run.conversationId = record.conversationId;
    run.page.push_back(std::move(record));
    return 0;
}

int RowToMessage(void* context, sqlite3_stmt* statement) {
    MessageRecord record;
    record.body = ColumnText(statement, 0);
    record.sender = ColumnText(statement, 1);
    record.timestamp = ColumnInt64(statement, 2);
    record.conversationId = ColumnInt(statement, 3);
    record.messageId = ColumnInt(statement, 4);
    record.rowId = ColumnInt(statement, 8);
    record.flags = kFilledByStore;
    record.direction = kDirectionUndecided;
    record.identity = ColumnText(statement, 6);
    record.day = ColumnInt64(statement, 7);
    static_cast<MessagePage*>(context)->push_back(std::move(record));
    return 0;
}

void RunMessageQuery(const std::wstring& query, MessagePage& page, bool backward) {
    page.clear();
    if (!IsHistoryDbOpen()) return;
    DayMarkRun run(page, backward);
    RunQuery(query, RowToMessageWithDayMark, &run);
    // The oldest row of a backward page starts its run as far as the page
    // can tell. The newest row of a forward page is marked only when it
    // starts a run itself: marking it anyway would draw a chat header in
    // the middle of a conversation at every page end.
    if (backward && !page.empty()) page.back().flags |= kFirstOfLocalDay;
}

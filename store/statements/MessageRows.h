#pragma once
#include <string>

#include "MessageRecord.h"

struct sqlite3_stmt;

// One run of a page or search statement: the page being filled and the
// local date and conversation of the row before, for the day marks. Each
// run has its own, so runs on different threads share nothing.
struct DayMarkRun {
    DayMarkRun(MessagePage& page, bool backward) : page(page), backward(backward) {}

    MessagePage& page;
    bool backward;  // rows arrive newest first
    bool hasPrevious = false;
    int year = 0;
    int month = 0;
    int day = 0;
    int conversationId = -1;
};

// Row of a page or search statement (name, body, time, conversation id,
// row id, message id, type, day) into a DayMarkRun, marking the
// chronologically first message of each run of one conversation on one
// local day.
int RowToMessageWithDayMark(void* context, sqlite3_stmt* statement);

// Row of the single-message lookup (body, name, time, conversation id,
// message id, type, identity, day, row id) appended to a MessagePage.
int RowToMessage(void* context, sqlite3_stmt* statement);

// Clears the page and, with the store open, fills it from the statement
// with day marks; in a backward run the page's last (oldest) record is
// marked as well.
void RunMessageQuery(const std::wstring& query, MessagePage& page, bool backward);

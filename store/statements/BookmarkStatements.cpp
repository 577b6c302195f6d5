/*
 * Writes and reads the Bookmarks table through RunQuery, building each statement as text with the
 * message id formatted as decimal and the body quoted; the insert and delete return RunQuery's
 * code.
 */
#include "BookmarkStatements.h"

#include "QueryRunner.h"
#include "SqlText.h"

int InsertBookmark(int messageId, const std::wstring& text) {
    return RunQuery(L" insert into Bookmarks (message_id, body) values(" + FormatDecimal(messageId) + L", " +
                        QuoteSqlText(text) + L");",
                    nullptr, nullptr);
}

int DeleteBookmark(int messageId) {
    return RunQuery(L" delete from Bookmarks where message_id = " + FormatDecimal(messageId) + L";", nullptr, nullptr);
}

void SelectBookmarks(BookmarkList& out) {
    // Clearing first makes the list hold only the table's rows.
    out.clear();
    RunQuery(L"select body, message_id from [Bookmarks];", RowToBookmarkList, &out);
}

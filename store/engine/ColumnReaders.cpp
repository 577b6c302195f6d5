/*
 * Reads result columns through the entry points of the sqlite3.dll the history connection loaded,
 * so each reader needs that library resolved; text comes back as UTF-16.
 */
#include "ColumnReaders.h"

#include "HistoryConnection.h"

std::wstring ColumnText(sqlite3_stmt* statement, int column) {
    return std::wstring(ColumnTextView(statement, column).value_or(std::wstring_view()));
}

std::optional<std::wstring_view> ColumnTextView(sqlite3_stmt* statement, int column) {
    const void* text = TheHistoryConnection().functions.column_text16(statement, column);
    if (!text) return std::nullopt;
    // The view ends at the first NUL, because it is measured as a C string rather than by the
    // column's byte count.
    return std::wstring_view(static_cast<const wchar_t*>(text));
}

int ColumnInt(sqlite3_stmt* statement, int column) {
    return TheHistoryConnection().functions.column_int(statement, column);
}

std::int64_t ColumnInt64(sqlite3_stmt* statement, int column) {
    return TheHistoryConnection().functions.column_int64(statement, column);
}

double ColumnDouble(sqlite3_stmt* statement, int column) {
    return TheHistoryConnection().functions.column_double(statement, column);
}

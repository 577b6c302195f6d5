#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;

// Column readers for row callbacks (called only inside RunQuery, which holds
// the connection). Columns count from 0; NULL reads as empty text or 0.
std::wstring ColumnText(sqlite3_stmt* statement, int column);
// The text ColumnText copies (up to the first NUL), without the copy; none
// for NULL. Valid until the statement steps or the column is read again.
std::optional<std::wstring_view> ColumnTextView(sqlite3_stmt* statement, int column);
int ColumnInt(sqlite3_stmt* statement, int column);
std::int64_t ColumnInt64(sqlite3_stmt* statement, int column);
double ColumnDouble(sqlite3_stmt* statement, int column);

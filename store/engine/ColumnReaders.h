#pragma once
#include <cstdint>
#include <string>

struct sqlite3_stmt;

// Column readers for row callbacks (called only inside RunQuery, which holds
// the connection). Columns count from 0; NULL reads as empty text or 0.
std::wstring ColumnText(sqlite3_stmt* statement, int column);
int ColumnInt(sqlite3_stmt* statement, int column);
std::int64_t ColumnInt64(sqlite3_stmt* statement, int column);
double ColumnDouble(sqlite3_stmt* statement, int column);

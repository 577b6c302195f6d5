#pragma once
#include <string>

struct sqlite3_stmt;

// Reads the current row of `statement` into the caller's result object
// `context`. Never steps, resets or finalises the statement. The result is
// ignored.
using RowCallback = int (*)(void* context, sqlite3_stmt* statement);

// A statement that stays busy is given up after this many retries, 10 ms
// apart (about 30 s), so no caller can hang on a lock another process keeps.
inline constexpr int kRunQueryBusyRetries = 3000;

// Runs the first statement of `query` on the history connection, handing
// every row to `callback` (may be null) while holding DbCriticalSection.
// Returns 0 when it ran to the end, and also when it failed to prepare (one
// "SQL QUERY ERROR: " line goes to standard error) or there is no
// connection; the reset code after a failed step (19 for a constraint
// violation); 5 when still busy after kRunQueryBusyRetries; any other
// step code as it came.
int RunQuery(const std::wstring& query, RowCallback callback, void* context);

// As RunQuery, for callers that must not take a failure for an empty result:
// a statement that fails to prepare answers its code, a missing connection
// 21.
int RunQueryReportingFailure(const std::wstring& query, RowCallback callback, void* context);

#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "RowCollectors.h"

// Appends the rows of one select on main.db (opened read-only and closed
// again). A select that fails (a damaged, truncated or foreign file, or one
// held too long by the messenger) fails the call: E_FAIL, with a
// description naming the file and SQLite's reason in the thread's error
// object. An empty result would tell the caller the account has nothing.
HRESULT SelectFromMainDb(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                         const std::vector<std::string>& conditions, std::wstring_view mainDbPath, DbRows& rows);

#pragma once
#include <windows.h>

#include <string>
#include <string_view>

// The failure of an account member whose select on main.db failed (a
// damaged, truncated or foreign file, or one held too long by the
// messenger): E_FAIL, with a description naming the file and SQLite's
// reason in the thread's error object.
HRESULT ReportMainDbReadFailure(std::wstring_view mainDbPath, std::string_view sqliteError);

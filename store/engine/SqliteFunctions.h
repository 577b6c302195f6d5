#pragma once
#include <windows.h>

#include <sqlite3.h>
#include <sqlite3recover.h>

// The SQLite entry points the history store uses, resolved by name from the
// sqlite3.dll it loaded at run time (the plug-in does not link SQLite).
struct SqliteFunctions {
    decltype(&sqlite3_open) open = nullptr;
    decltype(&sqlite3_open16) open16 = nullptr;
    decltype(&sqlite3_prepare16) prepare16 = nullptr;
    decltype(&sqlite3_step) step = nullptr;
    decltype(&sqlite3_column_count) column_count = nullptr;
    decltype(&sqlite3_column_text16) column_text16 = nullptr;
    decltype(&sqlite3_reset) reset = nullptr;
    decltype(&sqlite3_finalize) finalize = nullptr;
    decltype(&sqlite3_close) close = nullptr;
    decltype(&sqlite3_errmsg) errmsg = nullptr;
    decltype(&sqlite3_exec) exec = nullptr;
    decltype(&sqlite3_free) free = nullptr;
    decltype(&sqlite3_column_int) column_int = nullptr;
    decltype(&sqlite3_column_double) column_double = nullptr;
    decltype(&sqlite3_column_int64) column_int64 = nullptr;
    decltype(&sqlite3_open_v2) open_v2 = nullptr;

    // SQLite's recovery interface; all null when the library lacks it (the
    // store then salvages a damaged history without it).
    decltype(&sqlite3_recover_init) recover_init = nullptr;
    decltype(&sqlite3_recover_config) recover_config = nullptr;
    decltype(&sqlite3_recover_run) recover_run = nullptr;
    decltype(&sqlite3_recover_errmsg) recover_errmsg = nullptr;
    decltype(&sqlite3_recover_finish) recover_finish = nullptr;
    bool HasRecovery() const { return recover_finish != nullptr; }
};

// Resolves all entry points from the module (the recovery interface only
// when the module has all of it). On success returns nullptr and
// fills `out`; when one is missing returns its export name and leaves `out`
// empty, so no caller can reach a half-resolved table.
const char* ResolveSqliteFunctions(HMODULE module, SqliteFunctions& out);

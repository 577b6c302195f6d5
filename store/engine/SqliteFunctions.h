#pragma once
#include <windows.h>

#include <string>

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
    decltype(&sqlite3_extended_errcode) extended_errcode = nullptr;
    // A salvage's connection ends its statements when a stop is asked.
    decltype(&sqlite3_progress_handler) progress_handler = nullptr;
    decltype(&sqlite3_busy_handler) busy_handler = nullptr;
    decltype(&sqlite3_sleep) sleep = nullptr;

    // SQLite's recovery interface; all null when the library lacks it (the
    // store then salvages a damaged history without it).
    decltype(&sqlite3_recover_init) recover_init = nullptr;
    decltype(&sqlite3_recover_config) recover_config = nullptr;
    decltype(&sqlite3_recover_step) recover_step = nullptr;
    decltype(&sqlite3_recover_errmsg) recover_errmsg = nullptr;
    decltype(&sqlite3_recover_finish) recover_finish = nullptr;
    bool HasRecovery() const { return recover_finish != nullptr; }
    // Forgets the recovery interface, as a library without it: a salvage
    // then reads the damaged file table by table.
    void ForgetRecovery() {
        recover_init = nullptr;
        recover_config = nullptr;
        recover_step = nullptr;
        recover_errmsg = nullptr;
        recover_finish = nullptr;
    }
};

// Resolves all entry points from the module (the recovery interface only
// when the module has all of it). On success returns nullptr and
// fills `out`; when one is missing returns its export name and leaves `out`
// empty, so no caller can reach a half-resolved table.
const char* ResolveSqliteFunctions(HMODULE module, SqliteFunctions& out);

// A reference of its own on sqlite3.dll in `folder` (a full path) with its
// entry points resolved, released with the object: work that reads a large
// file holds it instead of the store's lock.
class OwnSqliteLibrary {
public:
    explicit OwnSqliteLibrary(const std::wstring& folder);
    ~OwnSqliteLibrary();
    OwnSqliteLibrary(const OwnSqliteLibrary&) = delete;
    OwnSqliteLibrary& operator=(const OwnSqliteLibrary&) = delete;

    const std::wstring& File() const { return m_file; }
    // Null when the library could not be loaded or lacks an entry point.
    const SqliteFunctions* Functions() const { return m_resolved ? &m_functions : nullptr; }

private:
    std::wstring m_file;
    HMODULE m_module = nullptr;
    SqliteFunctions m_functions;
    bool m_resolved = false;
};

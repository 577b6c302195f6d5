/*
 * Fills a table of SQLite function pointers from a loaded sqlite3.dll. ResolveSqliteFunctions
 * walks a required list, then an optional recovery list that counts only when every name in it
 * resolves. OwnSqliteLibrary loads the library from a given folder, holds its own module reference
 * and resolves the table once, at construction.
 */
#include "SqliteFunctions.h"

#include "FolderPaths.h"

namespace {

template <typename Pointer>
bool Resolve(HMODULE module, const char* name, Pointer& target) {
    FARPROC address = GetProcAddress(module, name);
    // On a missing name, target is left unchanged.
    if (!address) return false;
    target = reinterpret_cast<Pointer>(reinterpret_cast<void*>(address));
    return true;
}

}  // namespace

const char* ResolveSqliteFunctions(HMODULE module, SqliteFunctions& out) {
    SqliteFunctions resolved;
    // Resolved in this order; the first missing name is the one reported.
    struct Entry {
        const char* name;
        bool (*resolve)(HMODULE, const char*, SqliteFunctions&);
    };
// Each entry's lambda knows its field, so one loop can resolve every pointer by its export name.
#define KV_SQLITE_ENTRY(field, name) \
    {name, [](HMODULE m, const char* n, SqliteFunctions& f) { return Resolve(m, n, f.field); }}
    static const Entry entries[] = {
        KV_SQLITE_ENTRY(open, "sqlite3_open"),
        KV_SQLITE_ENTRY(open16, "sqlite3_open16"),
        KV_SQLITE_ENTRY(prepare16, "sqlite3_prepare16"),
        KV_SQLITE_ENTRY(step, "sqlite3_step"),
        KV_SQLITE_ENTRY(column_count, "sqlite3_column_count"),
        KV_SQLITE_ENTRY(column_text16, "sqlite3_column_text16"),
        KV_SQLITE_ENTRY(reset, "sqlite3_reset"),
        KV_SQLITE_ENTRY(finalize, "sqlite3_finalize"),
        KV_SQLITE_ENTRY(close, "sqlite3_close"),
        KV_SQLITE_ENTRY(errmsg, "sqlite3_errmsg"),
        KV_SQLITE_ENTRY(exec, "sqlite3_exec"),
        KV_SQLITE_ENTRY(free, "sqlite3_free"),
        KV_SQLITE_ENTRY(column_int, "sqlite3_column_int"),
        KV_SQLITE_ENTRY(column_double, "sqlite3_column_double"),
        KV_SQLITE_ENTRY(column_int64, "sqlite3_column_int64"),
        KV_SQLITE_ENTRY(open_v2, "sqlite3_open_v2"),
        KV_SQLITE_ENTRY(extended_errcode, "sqlite3_extended_errcode"),
        KV_SQLITE_ENTRY(progress_handler, "sqlite3_progress_handler"),
        KV_SQLITE_ENTRY(busy_handler, "sqlite3_busy_handler"),
        KV_SQLITE_ENTRY(sleep, "sqlite3_sleep"),
    };
    static const Entry recoveryEntries[] = {
        KV_SQLITE_ENTRY(recover_init, "sqlite3_recover_init"),
        KV_SQLITE_ENTRY(recover_config, "sqlite3_recover_config"),
        KV_SQLITE_ENTRY(recover_step, "sqlite3_recover_step"),
        KV_SQLITE_ENTRY(recover_errmsg, "sqlite3_recover_errmsg"),
        KV_SQLITE_ENTRY(recover_finish, "sqlite3_recover_finish"),
    };
#undef KV_SQLITE_ENTRY
    for (const Entry& entry : entries) {
        // Results go into a local first, so on a failure out is cleared rather than left half
        // filled.
        if (!entry.resolve(module, entry.name, resolved)) {
            out = SqliteFunctions{};
            return entry.name;
        }
    }
    SqliteFunctions withRecovery = resolved;
    bool recovery = true;
    // The && stops at the first missing recovery name. Partial results stay in withRecovery, which
    // is then dropped, so the recovery pointers end up either all set or all null.
    for (const Entry& entry : recoveryEntries) recovery = recovery && entry.resolve(module, entry.name, withRecovery);
    out = recovery ? withRecovery : resolved;
    return nullptr;
}

OwnSqliteLibrary::OwnSqliteLibrary(const std::wstring& folder) : m_file(JoinFolderFile(folder, L"sqlite3.dll")) {
    // A relative folder leaves the library unloaded, and Functions() then returns null.
    if (!IsAbsolutePath(folder)) return;
    m_module = LoadLibraryExW(m_file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // True only when the module loaded and no required name was missing.
    m_resolved = m_module && !ResolveSqliteFunctions(m_module, m_functions);
}

OwnSqliteLibrary::~OwnSqliteLibrary() {
    if (m_module) FreeLibrary(m_module);
}

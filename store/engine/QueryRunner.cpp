#include "QueryRunner.h"

#include <climits>
#include <cstdio>

#include "DbCriticalSection.h"
#include "HistoryConnection.h"
#include "HistoryFileCheck.h"
#include "HistorySetAside.h"
#include "OnScopeExit.h"
#include "StoreSeams.h"
#include "Trace.h"
#include "Utf8Conversion.h"

namespace {

void WriteQueryError(int code, const std::wstring& query) {
    // One call per line; UTF-8 so any text survives into the log.
    const std::string line =
        "SQL QUERY ERROR: " + std::to_string(code) + ". Query: \"" + Utf16ToUtf8(query) + "\"\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

class FinalizeOnExit {
public:
    FinalizeOnExit(const SqliteFunctions& sqlite, sqlite3_stmt* statement)
        : m_sqlite(sqlite), m_statement(statement) {}
    ~FinalizeOnExit() { m_sqlite.finalize(m_statement); }
    FinalizeOnExit(const FinalizeOnExit&) = delete;
    FinalizeOnExit& operator=(const FinalizeOnExit&) = delete;

private:
    const SqliteFunctions& m_sqlite;
    sqlite3_stmt* m_statement;
};

// Answered by Steps when the statement must be compiled again.
constexpr int kCompileAgain = -1;
// A schema changed by another connection between compiling and running: the
// statement is compiled again, as the newer SQLite interface does by itself.
constexpr int kSchemaRetries = 10;

// Runs a compiled statement to its end; the SQLite code, or kCompileAgain.
int Steps(const SqliteFunctions& sqlite, sqlite3_stmt* statement, const std::wstring& query, RowCallback callback,
          void* context, bool mayCompileAgain) {
    int busyRetries = 0;
    bool rowsGiven = false;
    for (;;) {
        const int code = sqlite.step(statement);
        switch (code) {
            case SQLITE_ROW:
                rowsGiven = true;
                if (callback) callback(context, statement);
                continue;
            case SQLITE_BUSY:
                if (busyRetries == kRunQueryBusyRetries) {
                    PluginTraceW(L"RunQuery: database still busy after %d retries, given up: %ls",
                                 kRunQueryBusyRetries, query.c_str());
                    return SQLITE_BUSY;
                }
                ++busyRetries;
                seams::RetryPause(10);
                continue;
            case SQLITE_DONE:
                return 0;
            case SQLITE_ERROR: {
                const int error = sqlite.reset(statement);
                return error == SQLITE_SCHEMA && !rowsGiven && mayCompileAgain ? kCompileAgain : error;
            }
            default:
                return code;
        }
    }
}

// Why the history connection's file counts as damaged after `code`; empty
// when the code says nothing of the kind.
std::wstring ConnectionDamage(const SqliteFunctions& sqlite, sqlite3* connection, int code) {
    if (!IsDamageCode(code)) return {};
    const char* message = sqlite.errmsg(connection);
    return DamageReason(code, Utf8ToUtf16(message ? message : "database disk image is malformed"));
}

// Damage a statement met, and through which open of the store.
struct MetDamage {
    std::wstring reason;
    std::uint64_t open = 0;
};

int Run(const std::wstring& query, RowCallback callback, void* context, bool reportFailure, MetDamage& damage) {
    DbLock lock;
    seams::ObserveQuery(query);
    OnScopeExit ended([&query] { seams::ObserveQueryEnd(query); });
    HistoryConnection& db = TheHistoryConnection();
    if (!db.connection) {
        WriteQueryError(SQLITE_MISUSE, query);
        return reportFailure ? SQLITE_MISUSE : 0;
    }
    const SqliteFunctions& sqlite = db.functions;
    const size_t bytes = query.size() * sizeof(wchar_t);
    const int length = bytes > INT_MAX ? -1 : static_cast<int>(bytes);
    for (int compiled = 0;; ++compiled) {
        sqlite3_stmt* statement = nullptr;
        // Compiling reads the schema, which a writer in another connection
        // (the mirror copying messages) may hold locked for a moment: that is
        // waited for like a busy step, never taken for a statement that
        // cannot compile.
        int prepared = sqlite.prepare16(db.connection, query.c_str(), length, &statement, nullptr);
        for (int retries = 0; (prepared == SQLITE_BUSY || prepared == SQLITE_LOCKED) && retries < kRunQueryBusyRetries;
             ++retries) {
            seams::RetryPause(10);
            prepared = sqlite.prepare16(db.connection, query.c_str(), length, &statement, nullptr);
        }
        if (prepared != SQLITE_OK) {
            damage = {ConnectionDamage(sqlite, db.connection, prepared), db.opens};
            WriteQueryError(prepared, query);
            return reportFailure ? prepared : 0;
        }
        // Blank text or only a comment compiles to no statement: nothing to run.
        if (!statement) return 0;
        FinalizeOnExit finalize(sqlite, statement);
        const int result = Steps(sqlite, statement, query, callback, context, compiled < kSchemaRetries);
        if (result == kCompileAgain) continue;
        damage = {ConnectionDamage(sqlite, db.connection, result), db.opens};
        return result;
    }
}

// How deep this thread is in RunQuery (a row callback may run queries), and
// the damage met at a depth where the file could not be changed yet.
thread_local int t_depth = 0;
thread_local MetDamage t_damage;
thread_local bool t_settingAside = false;

// Sets the damaged file aside once no statement of this thread is running
// on it any more, so that nothing more is written into it.
void SetAsideWhenOutermost() {
    if (t_depth != 0 || t_damage.reason.empty() || t_settingAside) return;
    const MetDamage damage = std::move(t_damage);
    t_damage = {};
    std::wstring path, folder;
    {
        DbLock lock;
        const HistoryConnection& db = TheHistoryConnection();
        // Closed, or set aside by another thread already.
        if (!db.connection || db.opens != damage.open) return;
        path = db.databasePath;
        folder = db.libraryFolder;
    }
    t_settingAside = true;
    // The lock was left meanwhile: the store may have been closed since.
    SetAsideDamagedOpenHistory(path, folder, damage.reason, damage.open);
    t_settingAside = false;
}

int RunWatchingForDamage(const std::wstring& query, RowCallback callback, void* context, bool reportFailure) {
    MetDamage damage;
    int result;
    {
        ++t_depth;
        OnScopeExit leave([] { --t_depth; });
        result = Run(query, callback, context, reportFailure, damage);
    }
    if (!damage.reason.empty() && t_damage.reason.empty()) t_damage = damage;
    SetAsideWhenOutermost();
    return result;
}

}  // namespace

int RunQuery(const std::wstring& query, RowCallback callback, void* context) {
    return RunWatchingForDamage(query, callback, context, false);
}

int RunQueryReportingFailure(const std::wstring& query, RowCallback callback, void* context) {
    return RunWatchingForDamage(query, callback, context, true);
}

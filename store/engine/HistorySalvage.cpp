#include "HistorySalvage.h"

#include <windows.h>

#include <charconv>
#include <limits>
#include <optional>
#include <vector>

#include "HistoryConnection.h"
#include "OnScopeExit.h"
#include "SqlText.h"
#include "Trace.h"
#include "Utf8Conversion.h"

namespace {

constexpr char kSource[] = "salvaged";
// The store's own connection may write meanwhile (a bookmark): waited for.
constexpr char kBusyTimeout[] = "pragma busy_timeout = 30000";

// How a table's rows are told apart from those the fresh history holds.
struct SalvagedTable {
    const char* name;
    // Column naming the same row in both files; null: a unique key of the
    // table decides (insert or ignore).
    const char* sameRowColumn;
};

// Users and conversations before the messages that name them.
constexpr SalvagedTable kTables[] = {
    {"Users", "skype_id"},      {"Conversations", "skype_id"}, {"ConversationsToUsers", nullptr},
    {"Messages", "skype_id"},   {"Bookmarks", nullptr},        {"UsersAllowHistory", nullptr},
};

class Connection {
public:
    Connection(const SqliteFunctions& sqlite, const std::string& name, int flags) : m_sqlite(sqlite) {
        if (m_sqlite.open_v2(name.c_str(), &m_db, flags, nullptr) != SQLITE_OK) Close();
    }
    ~Connection() { Close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* Get() const { return m_db; }
    explicit operator bool() const { return m_db != nullptr; }

    // Runs the statements; each row's first column (NULL as empty) goes to
    // `values` when given. The SQLite code.
    int Run(const std::string& sql, std::vector<std::string>* values = nullptr) const {
        return m_sqlite.exec(m_db, sql.c_str(), values ? &Collect : nullptr, values, nullptr);
    }
    int Run(const std::wstring& sql, std::vector<std::string>* values = nullptr) const {
        return Run(Utf16ToUtf8(sql), values);
    }
    std::string Error() const {
        const char* message = m_sqlite.errmsg(m_db);
        return message ? message : "";
    }

private:
    static int Collect(void* context, int columns, char** values, char**) {
        static_cast<std::vector<std::string>*>(context)->push_back(columns > 0 && values[0] ? values[0] : "");
        return 0;
    }
    void Close() {
        if (m_db) m_sqlite.close(m_db);
        m_db = nullptr;
    }

    const SqliteFunctions& m_sqlite;
    sqlite3* m_db = nullptr;
};

std::int64_t ToInt64(const std::string& text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The salvage times its two parts with the performance counter.
LARGE_INTEGER PerformanceNow() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now;
}

double MsSince(const LARGE_INTEGER& started) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(PerformanceNow().QuadPart - started.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

std::string Bracketed(const std::string& name) { return "[" + name + "]"; }

// A temporary file for the recovered database, removed with its journal.
class TemporaryFile {
public:
    TemporaryFile() {
        wchar_t folder[MAX_PATH + 1] = {};
        wchar_t name[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
        if (length > 0 && length <= MAX_PATH && GetTempFileNameW(folder, L"kvs", 0, name) != 0) m_path = name;
    }
    ~TemporaryFile() {
        if (m_path.empty()) return;
        DeleteFileW(m_path.c_str());
        DeleteFileW((m_path + L"-journal").c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

// Recovers what SQLite can read of the kept file into `out` (a new file).
bool Recover(const SqliteFunctions& sqlite, const std::wstring& kept, const std::wstring& out) {
    if (!sqlite.HasRecovery() || out.empty()) return false;
    Connection input(sqlite, ImmutableFileUri(kept), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (!input) return false;
    sqlite3_recover* recovery = sqlite.recover_init(input.Get(), "main", Utf16ToUtf8(out).c_str());
    if (!recovery) return false;
    int rowids = 1;  // the history's row ids stay as they were
    const int configured = sqlite.recover_config(recovery, SQLITE_RECOVER_ROWIDS, &rowids);
    if (configured != SQLITE_OK) {
        // A recovery not set up as asked is not run: the kept file is read
        // table by table instead.
        PluginTraceW(L"SQLite's recovery could not be set to keep the row ids (code %d)", configured);
        sqlite.recover_finish(recovery);
        return false;
    }
    sqlite.recover_run(recovery);
    const char* message = sqlite.recover_errmsg(recovery);
    const std::string why = message ? message : "";
    const int code = sqlite.recover_finish(recovery);
    if (code != SQLITE_OK) {
        PluginTraceW(L"SQLite's recovery could not read the damaged history: %ls (code %d)",
                     Utf8ToUtf16(why).c_str(), code);
        return false;
    }
    return true;
}

// Copies one table's readable rows from the attached source into the fresh
// history, inside the caller's transaction.
class TableCopy {
public:
    TableCopy(const Connection& db, const SalvagedTable& table) : m_db(db), m_table(table) {}

    // The rows copied.
    std::int64_t Run() {
        if (!Plan()) return 0;
        // All at once where every row reads; row by row when one does not.
        if (m_db.Run(Insert("") + " order by s.rowid") == SQLITE_OK) return Changes();
        PluginTraceW(L"Salvaging %ls row by row: %ls", Utf8ToUtf16(m_table.name).c_str(),
                     Utf8ToUtf16(m_db.Error()).c_str());
        return RowByRow();
    }

private:
    // The columns both files have, but the row id of the history.
    bool Plan() {
        std::vector<std::string> target, source;
        // The names are the store's own, not data.
        const std::string columns = "select name from pragma_table_info('" + std::string(m_table.name) + "', ";
        if (m_db.Run(columns + "'main')", &target) != SQLITE_OK) return false;
        if (m_db.Run(columns + "'" + kSource + "')", &source) != SQLITE_OK) {
            // An unreadable schema: nothing of this table can be found.
            return false;
        }
        bool sameRowColumn = false;
        for (const std::string& column : target) {
            if (column == "id") continue;
            bool inSource = false;
            for (const std::string& name : source) inSource = inSource || _stricmp(name.c_str(), column.c_str()) == 0;
            if (!inSource) continue;
            if (!m_columns.empty()) m_columns += ", ";
            m_columns += Bracketed(column);
            if (!m_sources.empty()) m_sources += ", ";
            m_sources += "s." + Bracketed(column);
            sameRowColumn = sameRowColumn || (m_table.sameRowColumn && column == m_table.sameRowColumn);
        }
        if (m_table.sameRowColumn && !sameRowColumn) return false;
        return !m_columns.empty();
    }

    std::string Insert(const std::string& condition) const {
        std::string sql = std::string(m_table.sameRowColumn ? "insert" : "insert or ignore") + " into main." +
                          Bracketed(m_table.name) + " (" + m_columns + ") select " + m_sources + " from " + kSource +
                          "." + Bracketed(m_table.name) + " s";
        std::string where = condition;
        if (m_table.sameRowColumn) {
            const std::string column = Bracketed(m_table.sameRowColumn);
            if (!where.empty()) where += " and ";
            where += "not exists (select 1 from main." + Bracketed(m_table.name) + " t where t." + column + " = s." +
                     column + ")";
        }
        return where.empty() ? sql : sql + " where " + where;
    }

    std::int64_t Changes() const {
        std::vector<std::string> value;
        m_db.Run("select changes()", &value);
        return value.empty() ? 0 : ToInt64(value.front());
    }

    // The first row id at or after `from`: a value, none (no more rows), or
    // a failed read (the row ids there lie on an unreadable page).
    struct Seek {
        bool failed = false;
        std::optional<std::int64_t> rowid;
    };
    Seek SeekFrom(std::int64_t from) const {
        std::vector<std::string> value;
        const int code = m_db.Run("select s.rowid from " + std::string(kSource) + "." + Bracketed(m_table.name) +
                                      " s where s.rowid >= " + std::to_string(from) + " order by s.rowid limit 1",
                                  &value);
        if (code != SQLITE_OK) return {true, std::nullopt};
        if (value.empty()) return {};
        return {false, ToInt64(value.front())};
    }

    // After a failed seek at `failedAt` (not negative): the first readable row beyond the
    // unreadable stretch. The stretch is passed with growing strides, then
    // its end is narrowed down, so readable rows just after it are kept.
    Seek PassUnreadable(std::int64_t failedAt) const {
        constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
        std::int64_t bad = failedAt;
        std::int64_t stride = 1;
        Seek good;
        std::int64_t goodAt = 0;
        for (;;) {
            if (stride > kLast - bad) return {};
            goodAt = bad + stride;
            good = SeekFrom(goodAt);
            if (!good.failed) break;
            bad = goodAt;
            stride *= 2;
        }
        while (goodAt - bad > 1) {
            const std::int64_t middle = bad + (goodAt - bad) / 2;
            const Seek found = SeekFrom(middle);
            if (found.failed) {
                bad = middle;
            } else {
                goodAt = middle;
                good = found;
            }
        }
        return good;
    }

    std::int64_t RowByRow() {
        std::int64_t copied = 0;
        // The history's row ids count up from 1.
        Seek next = SeekFrom(0);
        if (next.failed) next = PassUnreadable(0);
        while (next.rowid) {
            const std::int64_t rowid = *next.rowid;
            // A row whose own content cannot be read is stepped past.
            if (m_db.Run(Insert("s.rowid = " + std::to_string(rowid))) == SQLITE_OK) copied += Changes();
            if (rowid == std::numeric_limits<std::int64_t>::max()) break;
            next = SeekFrom(rowid + 1);
            if (next.failed) next = PassUnreadable(rowid + 1);
        }
        return copied;
    }

    const Connection& m_db;
    const SalvagedTable& m_table;
    std::string m_columns;
    std::string m_sources;
};

}  // namespace

std::string ImmutableFileUri(const std::wstring& path) {
    std::string uri = "file:";
    std::string file = Utf16ToUtf8(path);
    for (char& c : file)
        if (c == '\\') c = '/';
    // A drive path gets an empty authority; a network path keeps its two
    // leading slashes after it.
    uri += file.rfind("//", 0) == 0 ? "//" : "///";
    for (const char c : file) {
        if (c == '%' || c == '?' || c == '#') {
            static const char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

SalvageOutcome SalvageDamagedHistory(const SqliteFunctions& sqlite, const std::wstring& kept,
                                     const std::wstring& fresh) {
    SalvageOutcome outcome;
    TemporaryFile recovered;
    const LARGE_INTEGER recoveryStarted = PerformanceNow();
    outcome.recovered = Recover(sqlite, kept, recovered.Path());
    outcome.recoverMs = MsSince(recoveryStarted);
    Connection db(sqlite, Utf16ToUtf8(fresh), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI);
    if (!db) {
        PluginTraceW(L"Nothing was salvaged: the fresh history \"%ls\" did not open", fresh.c_str());
        return {};
    }
    db.Run(kBusyTimeout);
    // Attaches `source` and reads its schema, which SQLite leaves for the
    // first statement that needs it; false (nothing attached) when either fails.
    const auto attach = [&db](const std::wstring& source) {
        if (db.Run(L"attach database " + QuoteSqlText(source) + L" as " + Utf8ToUtf16(kSource)) == SQLITE_OK) {
            if (db.Run("select count(*) from " + std::string(kSource) + ".sqlite_master") == SQLITE_OK) return true;
            PluginTraceW(L"\"%ls\" could not be read (%ls)", source.c_str(), Utf8ToUtf16(db.Error()).c_str());
            db.Run("detach database " + std::string(kSource));
            return false;
        }
        PluginTraceW(L"\"%ls\" could not be attached (%ls)", source.c_str(), Utf8ToUtf16(db.Error()).c_str());
        return false;
    };
    // A recovered copy that cannot be opened or read is dropped: the kept
    // file itself is read instead, as without the recovery interface.
    if (outcome.recovered && !attach(recovered.Path())) outcome.recovered = false;
    if (!outcome.recovered && !attach(Utf8ToUtf16(ImmutableFileUri(kept)))) {
        // The kept file is no database SQLite can read: nothing in it could
        // be read, which is an answer.
        PluginTraceW(L"Nothing was salvaged: \"%ls\" is no database SQLite can read", kept.c_str());
        SalvageOutcome unreadable;
        unreadable.ran = true;
        return unreadable;
    }
    const OnScopeExit detach([&] { db.Run("detach database " + std::string(kSource)); });
    // A recovered copy reads whole: one transaction, so the mirror's copy
    // comes before or after it. Reading the damaged file itself, a failed
    // read inside a transaction fails every later statement of it, so there
    // each statement commits by itself.
    const bool oneTransaction = outcome.recovered;
    if (oneTransaction && db.Run("begin immediate") != SQLITE_OK) {
        PluginTraceW(L"Nothing was salvaged: %ls", Utf8ToUtf16(db.Error()).c_str());
        return {};
    }
    const LARGE_INTEGER copyStarted = PerformanceNow();
    std::int64_t messages = 0;
    for (const SalvagedTable& table : kTables) {
        const std::int64_t copied = TableCopy(db, table).Run();
        if (std::string(table.name) == "Messages") messages = copied;
    }
    if (oneTransaction && db.Run("commit") != SQLITE_OK) {
        PluginTraceW(L"Nothing was salvaged: the copy was not committed (%ls)", Utf8ToUtf16(db.Error()).c_str());
        db.Run("rollback");
        return {};
    }
    outcome.takeOverMs = MsSince(copyStarted);
    outcome.messages = messages;
    outcome.ran = true;
    PluginTraceW(L"Salvaged %lld messages from \"%ls\"%ls", static_cast<long long>(messages), kept.c_str(),
                 outcome.recovered ? L" through SQLite's recovery" : L" table by table");
    return outcome;
}

SalvageOutcome SalvageWithLibraryOf(const std::wstring& folder, const std::wstring& kept, const std::wstring& fresh) {
    const OwnSqliteLibrary library(folder);
    if (!library.Functions()) return {};
    return SalvageDamagedHistory(*library.Functions(), kept, fresh);
}

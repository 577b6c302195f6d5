#include "HistorySalvage.h"

#include <windows.h>

#include <array>
#include <cctype>
#include <vector>

#include "HistoryConnection.h"
#include "OnScopeExit.h"
#include "SalvageConnection.h"
#include "SalvageGuards.h"
#include "SalvageRowByRow.h"
#include "SalvageRowChecks.h"
#include "SalvageTableRecord.h"
#include "SqlText.h"
#include "SqliteWriteFailure.h"
#include "StoreSeams.h"
#include "Trace.h"
#include "Utf8Conversion.h"

namespace {

constexpr char kSource[] = "salvaged";
// Every taken-over message goes into the fresh history's six message
// indexes in the kept file's order, which hops between conversations: with
// SQLite's default 2 MB page cache the copy of a large history rereads its
// index pages from disk over and over (about 240 s for 1,000,000 messages
// instead of about 40 s). The cache grows only as far as the copy needs it
// and goes with the salvage's connection.
constexpr char kTakeOverCache[] = "pragma cache_size = -262144";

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
// Step by step, so that `stopped` (asked between the steps) ends a long
// recovery at once: the store's shutdown need not wait for it. One step can
// take seconds in a large history, so the statements it runs on the kept
// file end on a stop too.
bool Recover(const SqliteFunctions& sqlite, const std::wstring& kept, const std::wstring& out,
             const std::function<bool()>& stopped) {
    if (!sqlite.HasRecovery() || out.empty()) return false;
    SalvageConnection input(sqlite, ImmutableFileUri(kept), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (!input) return false;
    input.EndStatementsOnStop(stopped, 0);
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
    for (int stepped = SQLITE_OK; stepped == SQLITE_OK && !stopped();) stepped = sqlite.recover_step(recovery);
    if (stopped()) {  // between steps, or a step's statements ended by it
        sqlite.recover_finish(recovery);
        return false;
    }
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
// history, inside the caller's transaction when `inTransaction`: only rows
// that could have been written, each user's id mapped to the fresh
// history's. `stopped` ends the copy between rows (its statements end by
// themselves: SalvageConnection::EndStatementsOnStop).
class TableCopy {
public:
    // `keptOrder`: the kept file's place among the fresh history's notes
    // (kSalvagedChoices).
    TableCopy(const SalvageConnection& db, const SalvagedTable& table, const std::function<bool()>& stopped,
              bool inTransaction, std::int64_t keptOrder)
        : m_db(db), m_table(table), m_stopped(stopped), m_inTransaction(inTransaction), m_keptOrder(keptOrder),
          m_record(db, table.name, stopped) {}

    TableCopied Run() {
        if (!Plan()) {
            m_record.Done().stopped = m_stopped();
            return m_record.Done();
        }
        // A user's choices go in with one commit where each statement would
        // otherwise commit by itself (their three statements, three waits
        // for the disk); undone where one fails, before anything else runs.
        bool together = false;
        if (m_table.sameRow == SameRow::Choice && !m_inTransaction) {
            if (m_db.Run("begin immediate") != SQLITE_OK) {
                if (!m_record.EndedByStop() && !m_record.Refused()) m_record.Unfinished(L"its transaction did not begin");
                return m_record.Done();
            }
            together = true;
        }
        const auto undoTogether = [&] {
            if (together) m_db.Run("rollback");
            together = false;
        };
        // All at once where every row reads; row by row when one does not.
        for (const std::string& statement : Statements(KeptRows())) {
            if (m_record.StopAsked()) {
                undoTogether();
                return m_record.Done();
            }
            if (m_db.Run(statement) == SQLITE_OK) continue;
            const bool endedOrRefused = m_record.EndedByStop() || m_record.Refused();
            const int failure = m_db.ExtendedCode();
            undoTogether();
            if (endedOrRefused) return m_record.Done();
            if (!IsReadFailure(failure)) {
                m_record.Unfinished(L"a statement failed");
                return m_record.Done();
            }
            PluginTraceW(L"Salvaging %ls row by row: %ls", Utf8ToUtf16(m_table.name).c_str(),
                         Utf8ToUtf16(m_db.Error()).c_str());
            const RowByRowTable rowByRow{
                KeptRows(), [this](const std::string& rows) { return Statements(rows); },
                [this](const std::string& rows, std::int64_t& taken, std::int64_t& damaged) {
                    return Count(rows, taken, damaged);
                },
                m_inTransaction};
            CopyRowByRow(m_db, rowByRow, m_record);
            return m_record.Done();
        }
        if (together && m_db.Run("commit") != SQLITE_OK) {
            const bool endedOrRefused = m_record.EndedByStop() || m_record.Refused();
            undoTogether();
            if (!endedOrRefused) m_record.Unfinished(L"its commit failed");
            return m_record.Done();
        }
        if (m_record.StopAsked()) return m_record.Done();
        CountRows();
        return m_record.Done();
    }

private:
    // The kept table's rows as `s`, read by a scan of the table (or by row
    // id) only: the kept file's indexes may be damaged too, and a range on a
    // column (an id above 0) would otherwise read the rows through one, in
    // another order and far more slowly.
    std::string KeptRows() const { return std::string(kSource) + "." + Bracketed(m_table.name) + " s not indexed"; }
    std::string Target() const { return "main." + Bracketed(m_table.name); }
    bool Has(const std::string& name) const {
        for (const SalvagedColumn& column : m_columns)
            if (!name.empty() && column.name == name) return true;
        return false;
    }

    // The columns both files have, but the row id of the history.
    bool Plan() {
        std::vector<std::string> target, source;
        // The names are the store's own, not data.
        const std::string columns = "select name || ' ' || type from pragma_table_info('" + m_table.name + "', ";
        if (m_db.Run(columns + "'main')", &target) != SQLITE_OK)
            return m_record.Unfinished(L"the fresh history's columns could not be looked up");
        if (m_db.Run(columns + "'" + kSource + "')", &source) != SQLITE_OK) {
            // An unreadable schema: nothing of this table can be found.
            if (IsReadFailure(m_db.ExtendedCode())) return false;
            return m_record.Unfinished(L"the damaged file's columns could not be looked up");
        }
        for (const std::string& described : target) {
            const size_t space = described.find(' ');
            const std::string name = described.substr(0, space);
            if (name == "id") continue;
            bool inSource = false;
            for (const std::string& other : source)
                inSource = inSource || _stricmp(other.substr(0, other.find(' ')).c_str(), name.c_str()) == 0;
            if (inSource) m_columns.push_back({name, StorageOf(described.substr(space + 1))});
        }
        // A row without what identifies it cannot be told from another.
        for (const std::string& required : m_table.required)
            if (!Has(required)) return false;
        if (m_table.sameRow == SameRow::Identity && !(Has("skype_id") && Has("name"))) return false;
        m_check = RowCheck(m_table, m_columns);
        m_marked = MarkedDeleted(m_table, m_columns);
        if (m_table.sameRow == SameRow::Choice && m_db.Run(kSalvagedChoicesTable) != SQLITE_OK) {
            if (m_record.EndedByStop() || m_record.Refused()) return false;
            return m_record.Unfinished(L"the table of the user's choices taken over could not be made");
        }
        if (m_table.sameRow == SameRow::Identity || Has(m_table.userColumn)) {
            if (m_db.Run("create table if not exists " + std::string(kSalvagedAuthors) +
                         " (kept_id integer primary key, fresh_id integer)") == SQLITE_OK)
                return true;
            return m_record.Unfinished(L"the table of authors could not be made");
        }
        return !m_columns.empty();
    }

    // True for a row that could have been written (SalvageRowChecks.h).
    const std::string& Readable() const { return m_check; }
    // True for a row a deletion mark marks whose id reads, however damaged
    // otherwise (SalvageRowChecks.h); empty where there is no mark.
    const std::string& Marked() const { return m_marked; }
    // True for a row the fresh history holds once taken over: whole, or as
    // a deleted message.
    std::string Counted() const {
        return m_marked.empty() ? m_check : "((" + m_check + ") or " + m_marked + ")";
    }

    // The fresh history's id of the user a salvaged id names.
    static std::string MappedUser(const std::string& column) {
        return "coalesce((select a.fresh_id from " + std::string(kSalvagedAuthors) + " a where a.kept_id = s." +
               column + "), s." + column + ")";
    }

    // Inserts the salvaged rows of `rows` (a FROM clause naming them `s`)
    // meeting `where` (and Readable), each column from its own value unless
    // `sources` gives another expression.
    std::string Insert(const std::string& rows, const std::string& where,
                       const std::vector<std::pair<std::string, std::string>>& sources = {}) const {
        return InsertRows(rows, Readable(), where, [&](const SalvagedColumn& column) {
            for (const auto& source : sources)
                if (source.first == column.name) return source.second;
            if (column.name == m_table.userColumn) return MappedUser(Bracketed(column.name));
            return "s." + Bracketed(column.name);
        });
    }
    // Inserts the rows a deletion mark marks that are not whole, each with
    // what still reads of it (MarkedRowValue).
    std::string InsertMarked(const std::string& rows, const std::string& where) const {
        return InsertRows(rows, Marked() + " and not ifnull((" + Readable() + "), 0)", where,
                          [&](const SalvagedColumn& column) { return MarkedRowValue(m_table, column); });
    }
    template <class ValueOf>
    std::string InsertRows(const std::string& rows, const std::string& check, const std::string& where,
                           ValueOf valueOf) const {
        std::string names, values;
        for (const SalvagedColumn& column : m_columns) {
            names += (names.empty() ? "" : ", ") + Bracketed(column.name);
            values += (values.empty() ? "" : ", ") + valueOf(column);
        }
        const char* verb = m_table.sameRow == SameRow::UniqueKey ? "insert or ignore"
                           : m_table.sameRow == SameRow::Choice  ? "insert or replace"
                                                                 : "insert";
        return std::string(verb) + " into " + Target() + " (" + names + ") select " + values + " from " + rows +
               " where " + check + where;
    }

    // A user's choices (SameRow::Choice, kSalvagedChoices): first the keys
    // this take-over writes are chosen (new ones, and those an older kept
    // file wrote that nobody changed since, or is still to write), then
    // their rows are written, then marked written. Run again, a chosen key
    // is written again only while not marked written.
    std::vector<std::string> ChoiceStatements(const std::string& rows) const {
        const std::string key = Bracketed(m_table.choiceKey);
        const std::string value = Bracketed(m_table.choiceValue);
        const std::string order = std::to_string(m_keptOrder);
        const std::string table = "'" + m_table.name + "'";
        const std::string choices = std::string(kSalvagedChoices);
        const std::string choiceOfKey = " (select 1 from " + choices + " c where c.table_name = " + table +
                                        " and c.row_key = s." + key;
        const std::string inFresh = " (select 1 from " + Target() + " t where t." + key + " = s." + key + ")";
        const std::string unchanged =
            " exists (select 1 from " + Target() + " t where t." + key + " = c.row_key and t." + value + " is c.value)";
        const std::string chosen = " and (not exists" + inFresh + " and not exists" + choiceOfKey +
                                   ") or exists" + choiceOfKey + " and c.kept_order < " + order +
                                   " and (c.done = 0 or" + unchanged + ")))";
        return {
            "insert or replace into " + choices + " (table_name, row_key, value, kept_order, done) select " + table +
                ", s." + key + ", s." + value + ", " + order + ", 0 from " + rows + " where " + Readable() + chosen,
            Insert(rows, " and exists" + choiceOfKey + " and c.kept_order = " + order + " and c.done = 0)"),
            "update " + choices + " set done = 1, value = (select t." + value + " from " + Target() + " t where t." +
                key + " = row_key) where table_name = " + table + " and kept_order = " + order +
                " and done = 0 and row_key in (select s." + key + " from " + rows + " where " + Readable() + ")",
        };
    }

    // The statements that take the salvaged rows `rows` over (a FROM clause
    // naming them `s`: KeptRows, or some of them); all of them can run
    // again harmlessly.
    std::vector<std::string> Statements(const std::string& rows) const {
        const std::string same = " and not exists (select 1 from " + Target() + " t where t.[skype_id] = s.[skype_id])";
        switch (m_table.sameRow) {
            case SameRow::UniqueKey: return {Insert(rows, "")};
            case SameRow::Choice: return ChoiceStatements(rows);
            case SameRow::SkypeId: {
                std::vector<std::string> statements;
                if (!Marked().empty()) {
                    // A message deleted in the kept file stays deleted, also
                    // where the mirror copied it into the fresh history since.
                    const std::string mark = Bracketed(m_table.deletionMark);
                    statements.push_back("update " + Target() + " set " + mark + " = 1 where " + mark +
                                         " is null and [skype_id] in (select s.[skype_id] from " + rows +
                                         " where " + Marked() + ")");
                }
                statements.push_back(Insert(rows, same));
                // One whose author, conversation or body was lost is kept as
                // deleted all the same: the refill then copies nothing of it.
                if (!Marked().empty()) statements.push_back(InsertMarked(rows, same));
                return statements;
            }
            case SameRow::Identity: break;
        }
        const std::string author = " and s.[skype_id] < 0";
        const std::string named = " and not exists (select 1 from " + Target() +
                                  " t where t.[skype_id] < 0 and t.[name] = s.[name])";
        return {
            Insert(rows, " and s.[skype_id] >= 0" + same),
            // An author missing in the fresh history keeps its id where that
            // is free; else it gets one below every id there, as the mirror
            // makes them.
            Insert(rows, author + named + same),
            Insert(rows, author + named,
                   {{"skype_id", "(select min(0, ifnull(min(t.[skype_id]), 0)) from " + Target() +
                                     " t) - row_number() over (order by s.[name])"}}),
            "insert or replace into " + std::string(kSalvagedAuthors) +
                " (kept_id, fresh_id) select s.[skype_id], (select max(t.[skype_id]) from " + Target() +
                " t where t.[skype_id] < 0 and t.[name] = s.[name]) from " + rows + " where " + Readable() + author +
                " and exists (select 1 from " + Target() +
                " t where t.[skype_id] < 0 and t.[name] = s.[name])",
        };
    }

    // After the table went over whole: in one read of it, the rows that
    // could have been written (each in the fresh history now) and the others.
    void CountRows() {
        std::int64_t rows = 0, damaged = 0;
        if (!Count(KeptRows(), rows, damaged)) {
            if (!m_record.EndedByStop()) m_record.Unfinished(L"its rows could not be counted");
            return;
        }
        m_record.Done().rows = rows;
        m_record.Done().damaged = damaged;
    }
    // In one read of the rows of `rows` (a FROM clause naming them `s`):
    // those that could have been written (each in the fresh history once
    // taken over, `taken`) and the others.
    bool Count(const std::string& rows, std::int64_t& taken, std::int64_t& damaged) const {
        std::vector<std::string> counts;
        if (m_db.RunRow("select ifnull(sum(r), 0), count(*) - ifnull(sum(r), 0) from (select (" + Counted() +
                            ") r from " + rows + ")",
                        counts) != SQLITE_OK ||
            counts.size() != 2)
            return false;
        taken = ToInt64(counts[0]);
        damaged = ToInt64(counts[1]);
        return true;
    }

    const SalvageConnection& m_db;
    const SalvagedTable& m_table;
    const std::function<bool()>& m_stopped;
    const bool m_inTransaction;
    const std::int64_t m_keptOrder;
    std::vector<SalvagedColumn> m_columns;
    std::string m_check;   // Readable()
    std::string m_marked;  // Marked()
    TableCopyRecord m_record;
};

// The place of the note of `kept` among the fresh history's notes, oldest
// first: the later a history was set aside, the later its note (a fresh
// history notes the kept files it carries before its own). 0 without one.
std::int64_t KeptOrder(const SalvageConnection& db, const std::wstring& kept) {
    std::vector<std::string> found;
    const std::wstring notes = std::wstring(L"main.[") + salvage_guards::kNotesTableW + L"]";
    if (db.Run(L"select count(*) from main.sqlite_master where type = 'table' and name = '" +
                   std::wstring(salvage_guards::kNotesTableW) + L"'",
               &found) != SQLITE_OK ||
        found.empty() || found[0] == "0")
        return 0;
    found.clear();
    if (db.Run(L"select rowid from " + notes + L" where kept_file = " + QuoteSqlText(kept), &found) != SQLITE_OK ||
        found.empty())
        return 0;
    return ToInt64(found[0]);
}

// A salvage that could not be made now: its note stays, and the next open
// takes it up again.
SalvageOutcome Unfinished(std::wstring why = {}) {
    SalvageOutcome outcome;
    outcome.unfinished = true;
    outcome.unfinishedWhy = std::move(why);
    return outcome;
}

// For the user: what a failed statement or open says held the take-over.
std::wstring HeldBy(int extendedCode, const std::wstring& file) {
    switch (extendedCode & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return L"another program kept " + file + L" busy";
        case SQLITE_CANTOPEN: return file + L" could not be opened; another program may hold it";
        default: return {};
    }
}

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
                                     const std::wstring& fresh, const SalvageSteps& steps) {
    SalvageOutcome outcome;
    TemporaryFile recovered;
    // A stop once seen stays seen, so that a statement it ended is never
    // taken for one that finished or met damage.
    bool stopSeen = false;
    const std::function<bool()> stopped = [&steps, &stopSeen] {
        stopSeen = stopSeen || (steps.stopped && steps.stopped());
        return stopSeen;
    };
    const LARGE_INTEGER recoveryStarted = PerformanceNow();
    outcome.recovered = Recover(sqlite, kept, recovered.Path(), stopped);
    outcome.recoverMs = MsSince(recoveryStarted);
    if (stopped()) return {};
    seams::ObserveSalvageRecovered(kept);
    if (stopped()) return {};
    SalvageConnection db(sqlite, Utf16ToUtf8(fresh), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI);
    if (!db) {
        PluginTraceW(L"Nothing was salvaged: the fresh history \"%ls\" did not open", fresh.c_str());
        return Unfinished(L"the new history could not be opened");
    }
    db.EndStatementsOnStop(stopped, kSalvageLockWaitMs);
    db.Run(kTakeOverCache);
    // False when a stop ended them: what they do (the note's removal) must
    // not go in then.
    // They go in whole or not at all (the note and its guard go together):
    // a savepoint of their own, inside the take-over's transaction or, where
    // each statement commits by itself, a transaction of their own.
    const auto runWithTheCommit = [&] {
        if (steps.withTheCommit.empty()) return true;
        if (db.Run("savepoint with_the_commit") == SQLITE_OK && db.Run(steps.withTheCommit) == SQLITE_OK &&
            db.Run("release with_the_commit") == SQLITE_OK)
            return true;
        const std::string error = db.Error();
        db.Run("rollback to with_the_commit");
        db.Run("release with_the_commit");
        if (stopped()) return false;
        PluginTraceW(L"What goes with the salvage's commit failed: %ls", Utf8ToUtf16(error).c_str());
        return true;
    };
    const auto runWithTheGuards = [&] {
        if (steps.withTheGuards.empty() || db.Run(steps.withTheGuards) == SQLITE_OK) return true;
        if (!stopped())
            PluginTraceW(L"What lets the mirror copy again failed: %ls", Utf8ToUtf16(db.Error()).c_str());
        return false;
    };
    const auto stoppedHere = [&](bool inTransaction) {
        PluginTraceW(L"The salvage of \"%ls\" was stopped before its end", kept.c_str());
        if (inTransaction) db.Run("rollback");
        return SalvageOutcome{};
    };
    // Attaches `source` and reads its schema, which SQLite leaves for the
    // first statement that needs it; false (nothing attached) when either fails.
    int attachFailure = SQLITE_OK;
    const auto attach = [&db, &attachFailure](const std::wstring& source) {
        if (db.Run(L"attach database " + QuoteSqlText(source) + L" as " + Utf8ToUtf16(kSource)) == SQLITE_OK) {
            if (db.Run("select count(*) from " + std::string(kSource) + ".sqlite_master") == SQLITE_OK) return true;
            attachFailure = db.ExtendedCode();
            PluginTraceW(L"\"%ls\" could not be read (%ls)", source.c_str(), Utf8ToUtf16(db.Error()).c_str());
            db.Run("detach database " + std::string(kSource));
            return false;
        }
        attachFailure = db.ExtendedCode();
        PluginTraceW(L"\"%ls\" could not be attached (%ls)", source.c_str(), Utf8ToUtf16(db.Error()).c_str());
        return false;
    };
    // A recovered copy that cannot be opened or read is dropped: the kept
    // file itself is read instead, as without the recovery interface.
    if (outcome.recovered && !attach(recovered.Path())) outcome.recovered = false;
    if (stopped()) return stoppedHere(false);
    if (!outcome.recovered && !attach(Utf8ToUtf16(ImmutableFileUri(kept)))) {
        // A stop that ended the attach is no answer about the file.
        if (stopped()) return stoppedHere(false);
        // A kept file that could not be opened now (not damage) is tried
        // again at the next open.
        if (!IsReadFailure(attachFailure)) return Unfinished(HeldBy(attachFailure, L"the kept file"));
        // The kept file is no database SQLite can read: nothing in it could
        // be read, which is an answer.
        PluginTraceW(L"Nothing was salvaged: \"%ls\" is no database SQLite can read", kept.c_str());
        const bool guardsIn = runWithTheGuards();
        if (!runWithTheCommit()) return stoppedHere(false);
        SalvageOutcome unreadable;
        unreadable.ran = true;
        unreadable.guardsIn = guardsIn;
        return unreadable;
    }
    const OnScopeExit detach([&] { db.Run("detach database " + std::string(kSource)); });
    // A recovered copy reads whole: one transaction, so the mirror's copy
    // comes before or after it. Reading the damaged file itself, a failed
    // read inside a transaction fails every later statement of it, so there
    // each statement commits by itself.
    const bool oneTransaction = outcome.recovered;
    if (oneTransaction && db.Run("begin immediate") != SQLITE_OK) {
        if (stopped()) return stoppedHere(false);
        PluginTraceW(L"Nothing was salvaged: %ls", Utf8ToUtf16(db.Error()).c_str());
        SalvageOutcome notBegun;
        notBegun.writeRefused = WriteFailureOf(db.ExtendedCode());
        notBegun.unfinished = !notBegun.writeRefused;
        if (notBegun.unfinished) notBegun.unfinishedWhy = HeldBy(db.ExtendedCode(), L"the new history");
        return notBegun;
    }
    const LARGE_INTEGER copyStarted = PerformanceNow();
    const std::int64_t keptOrder = KeptOrder(db, kept);
    std::int64_t messages = 0;
    bool guardsIn = false;
    for (const SalvagedTable& table : SalvagedTables()) {
        seams::ObserveSalvageTableCopy(Utf8ToUtf16(table.name));
        const TableCopied copied = TableCopy(db, table, stopped, oneTransaction, keptOrder).Run();
        // A stop rolls back the one transaction; committed batches of the
        // table-by-table way stay, and the next salvage skips them.
        if (copied.stopped || stopped()) return stoppedHere(oneTransaction);
        if (table.name == "Messages") messages = copied.rows;
        outcome.damagedRows += copied.damaged;
        outcome.writeRefused = copied.writeRefused;
        outcome.unfinished = copied.unfinished;
        if (copied.unfinished) outcome.unfinishedWhy = HeldBy(db.ExtendedCode(), L"the new history");
        // The later tables would be refused too, or go in without the rows
        // that name them.
        if (outcome.writeRefused || outcome.unfinished) break;
        // The exclusions went first; with the messages the deletion marks are in.
        if (table.name == "Messages") guardsIn = runWithTheGuards();
    }
    // Rows the fresh history refused or a failure left behind are still to
    // be taken over: the note that the next open finishes the salvage stays.
    if (!outcome.writeRefused && !outcome.unfinished && !runWithTheCommit()) return stoppedHere(oneTransaction);
    // The commit itself cannot be cut short: a stop asked before it undoes
    // the copy instead of waiting for it to reach the disk.
    if (oneTransaction && stopped()) return stoppedHere(true);
    if (oneTransaction && db.Run("commit") != SQLITE_OK) {
        PluginTraceW(L"Nothing was salvaged: the copy was not committed (%ls)", Utf8ToUtf16(db.Error()).c_str());
        SalvageOutcome notCommitted;
        notCommitted.writeRefused = outcome.writeRefused ? outcome.writeRefused : WriteFailureOf(db.ExtendedCode());
        notCommitted.unfinished = !notCommitted.writeRefused;
        db.Run("rollback");
        return notCommitted;
    }
    outcome.takeOverMs = MsSince(copyStarted);
    outcome.messages = messages;
    outcome.guardsIn = guardsIn;
    outcome.ran = true;
    PluginTraceW(L"Salvaged %lld messages from \"%ls\"%ls", static_cast<long long>(messages), kept.c_str(),
                 outcome.recovered ? L" through SQLite's recovery" : L" table by table");
    return outcome;
}

SalvageOutcome SalvageWithLibraryOf(const std::wstring& folder, const std::wstring& kept, const std::wstring& fresh,
                                    const SalvageSteps& steps) {
    const OwnSqliteLibrary library(folder);
    if (!library.Functions()) return Unfinished();
    return SalvageDamagedHistory(*library.Functions(), kept, fresh, steps);
}

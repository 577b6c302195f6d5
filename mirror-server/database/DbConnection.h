#pragma once
#include <windows.h>
#include <oleauto.h>
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "HistoryDamageSignal.h"
#include "QueryText.h"
#include "RowCollectors.h"

class BusyPauses;

// A value bound to a statement parameter: NULL, an integer, a real or a
// UTF-8 text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// One short-lived connection of the server to main.db or tovralin.db, owned
// by the thread that made it. Only a busy database is tried again, after
// the short, growing pauses of BusyPauses, bounded together for all the
// connection's statements; every other failure ends at once. No SQLite busy
// handler is installed: its waits would happen inside SQLite, unseen by the
// retry-pause seam and outside the bound, once more for every attempt of
// every retry loop around the statement, all with the server's locks held.
class DbConnection {
public:
    static constexpr int kOpenReadOnly = SQLITE_OPEN_READONLY;
    // Read and write an existing file; the server never creates a database.
    static constexpr int kOpenReadWrite = SQLITE_OPEN_READWRITE;

    // path: UTF-8, as SQLite's open call takes it.
    explicit DbConnection(std::string path);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens the file with SQLite's open flags, closing an open handle
    // first. A file that does not exist fails at once (it will not appear
    // by waiting); one that exists but cannot be opened yet (held by another
    // program) is tried again after busy pauses. S_OK or E_FAIL.
    HRESULT Connect(int openFlags);
    int Close();

    bool Connected() const { return m_connected; }
    sqlite3* Handle() const { return m_db; }
    const std::string& Path() const { return m_path; }
    // SQLite's error text of the last failed attempt; empty after success.
    const std::string& LastError() const { return m_lastError; }
    // Whether the last failed statement gave up on a database that another
    // connection held for the whole bound: trying it again at once waits
    // for nothing.
    bool LastFailureWasBusy() const { return m_lastFailureBusy; }
    // Whether any statement since the connection was made found the file
    // damaged or no database (SQLITE_CORRUPT, SQLITE_NOTADB).
    bool DamageSeen() const { return m_damageSeen; }
    // What kept the first statement that could not write (WriteFailureOf)
    // from it since the connection was made; nothing when none failed so.
    std::optional<history_damage_signal::WriteFailure> WriteFailureSeen() const { return m_writeFailure; }
    // Whether any call on this connection so far gave up on a database
    // that stayed busy (or held open by another program) for the whole
    // bound: its work is not done and is worth trying again later.
    bool GaveUpOnBusy() const { return m_gaveUpOnBusy; }
    // Whether an ExecuteAttached since the connection was made ended because
    // the other file could not be attached: its statements did not run.
    bool AttachFailureSeen() const { return m_attachFailureSeen; }

    // Runs the select that QueryText builds from the lists and appends its
    // rows. With connectAndClose it opens read-only first and closes
    // afterwards. 0 on success, 1 without a connection or when the
    // statement still fails after its retries (rows then stay as they were).
    int Select(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
               const std::vector<std::string>& conditions, DbRows& rows, bool connectAndClose);

    // Single values of a Select with connect-and-close: the first column of
    // the first row. E_POINTER for a missing out-pointer, otherwise S_OK.
    HRESULT GetText(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                    const std::vector<std::string>& conditions, std::string* text);
    HRESULT GetString(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                      const std::vector<std::string>& conditions, BSTR* text);
    // The value when lowest <= value <= highest, else 0.
    HRESULT GetLong(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                    const std::vector<std::string>& conditions, long lowest, long highest, long* value);
    HRESULT GetDouble(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                      const std::vector<std::string>& conditions, double* value);
    HRESULT GetDate(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                    const std::vector<std::string>& conditions, DATE* value);

    // Runs a statement text (one or several statements) with an optional
    // row callback. Returns SQLite's code of the last attempt. After every
    // failed attempt a transaction the text left open is rolled back and
    // the caller's clean-up statement (e.g. the detach of what the text
    // attached) runs once; a busy database is then tried again.
    int Execute(const std::string& statement, sqlite3_callback callback = nullptr, void* data = nullptr,
                const std::string& cleanup = {});

    // Runs a statement text with the database file at otherPath attached as
    // `alias` for the text's length: each attempt attaches it first and
    // detaches it afterwards, however the text ended. A failed attach (the
    // other file cannot be opened or read) ends the attempt like a failed
    // statement, and a busy file is tried again, but it tells nothing about
    // this connection's own file: it is neither damage nor a write failure
    // (AttachFailureSeen tells it). The row callback is as Execute's.
    // Returns SQLite's code of the last attempt.
    int ExecuteAttached(const std::string& otherPath, const std::string& alias, const std::string& statement,
                        sqlite3_callback callback = nullptr, void* data = nullptr);

    // One part of ExecuteAttachedSteps's transaction: statements with an
    // optional row callback (as Execute's).
    struct Step {
        std::string statements;
        sqlite3_callback callback = nullptr;
        void* data = nullptr;
    };

    // What becomes of a step that found a file damaged, decided once the
    // attempt was undone and the other file detached, so no lock of the
    // transaction is held while it is looked into.
    enum class StepVerdict {
        LeaveOut,  // the other file's damage: run again without the step
        RunAgain,  // the steps were changed to stay off what cannot be read
        Stop,      // this file's damage, or nothing explains it: give up
    };
    using StepFailureExplainer = std::function<StepVerdict(std::size_t step, int code)>;

    // Runs the steps in order in one transaction, with the file at otherPath
    // attached as `alias` once for them all (as ExecuteAttached). A step that
    // fails only for want of reading (neither busy, nor unable to write, nor
    // refused by a constraint, nor finding a file damaged) is left out: the
    // transaction is undone and run again at once without it, the other file
    // attached afresh. A step that finds a file damaged is handed to
    // `explain` (none: it fails the whole run). Any other failure undoes
    // every step, as a failed attempt of ExecuteAttached does, and a busy
    // database is tried again whole. Returns SQLite's code of the last
    // attempt; stepCodes gets each step's code (SQLITE_OK where it went
    // through, the failure of a step left out).
    int ExecuteAttachedSteps(const std::string& otherPath, const std::string& alias, const std::vector<Step>& steps,
                             std::vector<int>& stepCodes, const StepFailureExplainer& explain = {});

    // Runs one statement with its parameters bound in order (?1, ?2, ...)
    // and, when rows is given, collects its rows as texts. A busy or locked
    // database is tried again; other errors end at once. Returns SQLite's code (SQLITE_OK when every row was read).
    int Run(std::string_view statement, std::span<const SqlValue> values, DbRows* rows = nullptr);

private:
    // Execute's attempts; a non-empty `attach` runs before the text in each
    // attempt, and the clean-up only after an attempt whose attach went
    // through.
    int ExecuteScript(const std::string& attach, const std::string& statement, sqlite3_callback callback, void* data,
                      const std::string& cleanup);
    // How one step of ExecuteAttachedSteps failed.
    enum class StepFailure { None, Alone, Damage, Whole };
    // One attempt of ExecuteAttachedSteps's transaction, the other file
    // attached, without the steps that were left out before (their code in
    // stepCodes). The first step that fails ends it: its index and how it
    // failed come back.
    int RunSteps(const std::vector<Step>& steps, std::vector<int>& stepCodes, std::size_t& failedStep,
                 StepFailure& failure);
    void TakeError(char*& message);
    void RunCleanup(const std::string& cleanup);
    // Notes a statement's result: whether it failed busy, whether it found
    // the file damaged, what kept it from writing.
    void NoteResult(int code);
    // After a failed attempt: true to try again, once the pause before the
    // next try has passed; false when the failure is not worth a new try,
    // or when the bound ran out (then the connection gave up on a busy
    // database).
    bool PauseBeforeRetry(bool worthRetrying, BusyPauses& pauses);

    std::string m_path;
    sqlite3* m_db = nullptr;
    bool m_connected = false;
    QueryText m_query;
    std::string m_lastError;
    bool m_lastFailureBusy = false;
    bool m_damageSeen = false;
    std::optional<history_damage_signal::WriteFailure> m_writeFailure;
    bool m_gaveUpOnBusy = false;
    bool m_attachFailureSeen = false;
    unsigned m_busyWaitedMs = 0;  // the pauses of all statements so far
};

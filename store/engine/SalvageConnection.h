#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SqliteFunctions.h"

// One SQLite connection of a salvage (HistorySalvage.h), through the store's
// run-time loaded library: to the fresh history with the kept file attached,
// or to the kept file itself for SQLite's recovery.
class SalvageConnection {
public:
    SalvageConnection(const SqliteFunctions& sqlite, const std::string& name, int flags);
    ~SalvageConnection();
    SalvageConnection(const SalvageConnection&) = delete;
    SalvageConnection& operator=(const SalvageConnection&) = delete;

    sqlite3* Get() const { return m_db; }
    explicit operator bool() const { return m_db != nullptr; }

    // Runs the statements; each row's first column (NULL as empty) goes to
    // `values` when given. The SQLite code.
    int Run(const std::string& sql, std::vector<std::string>* values = nullptr) const;
    int Run(const std::wstring& sql, std::vector<std::string>* values = nullptr) const;
    // The first row's values (NULL as empty) of the statements. The SQLite code.
    int RunRow(const std::string& sql, std::vector<std::string>& row) const;
    std::string Error() const;
    // The extended code of the last statement that failed.
    int ExtendedCode() const;

    // From here on a statement of the connection ends with SQLITE_INTERRUPT
    // (its changes rolled back) soon after `stopped` says true, and a wait
    // for another connection's lock ends then too (SQLITE_BUSY), or after
    // `busyWaitMs`. `stopped` is asked on the thread running the statement
    // and must outlive the connection.
    void EndStatementsOnStop(const std::function<bool()>& stopped, int busyWaitMs);

private:
    static int Collect(void* context, int columns, char** values, char**);
    static int CollectRow(void* context, int columns, char** values, char**);
    bool StopAsked() const;
    static int EndOnStop(void* self);
    static int WaitUnlessStopped(void* self, int waitsBefore);
    void Close();

    const SqliteFunctions& m_sqlite;
    sqlite3* m_db = nullptr;
    const std::function<bool()>* m_stopped = nullptr;
    int m_busyWaitMs = 0;
};

// Whether a failed statement met rows that could not be read (damage), by
// SQLite's extended code; a write the fresh history refused is told by
// WriteFailureOf.
bool IsReadFailure(int code);

// An integer SQLite gave as text (0 for none).
std::int64_t ToInt64(const std::string& text);

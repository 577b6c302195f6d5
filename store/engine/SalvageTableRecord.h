#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "HistoryDamageSignal.h"

class SalvageConnection;

// What one table's copy did.
struct TableCopied {
    // The table's rows that could have been written which the fresh history
    // holds now: taken over by this copy, or there already (the same
    // messenger id, unique key or author) from an earlier run of the
    // salvage or the mirror.
    std::int64_t rows = 0;
    // Rows left in the kept file: damaged (without what our writers always
    // write, or with a value of another type) or unreadable.
    std::int64_t damaged = 0;
    std::optional<history_damage_signal::WriteFailure> writeRefused;
    // The copy met a failure that is neither damage nor a refused write (the
    // fresh history busy past the wait, a lookup that failed): the rest of
    // the table is still to be taken over.
    bool unfinished = false;
    // A stop ended the copy: what it did so far says nothing of the table.
    bool stopped = false;
};

// The record one table's copy keeps, whole or row by row: what it took
// over, and what ended it early.
class TableCopyRecord {
public:
    // `table`: its name, for the trace. `stopped` ends the copy between
    // rows (its statements end by themselves:
    // SalvageConnection::EndStatementsOnStop). Both must outlive the record.
    TableCopyRecord(const SalvageConnection& db, const std::string& table, const std::function<bool()>& stopped);

    TableCopied& Done() { return m_done; }

    // Records a failure that leaves the table unfinished (`what` failed);
    // false, so a caller can stop with it.
    bool Unfinished(const wchar_t* what);
    // After a failed statement: whether the fresh history refused a write
    // (recorded), rather than a salvaged row failing to read.
    bool Refused();
    // After a failed statement: whether a stop ended it (SQLite's
    // interrupt, or a lock wait given up), which is never a row that failed
    // to read. Once true, the copy only winds down.
    bool EndedByStop();
    // Between rows and batches.
    bool StopAsked();

private:
    const SalvageConnection& m_db;
    const std::string& m_table;
    const std::function<bool()>& m_stopped;
    TableCopied m_done;
};

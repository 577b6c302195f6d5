#include "SalvageRowByRow.h"

#include <limits>
#include <optional>

#include "SalvageConnection.h"
#include "SalvageTableRecord.h"

namespace {

// The rows with ids from `first` on: SQLite seeks `s.rowid >= first` down the
// table's interior pages, and each row's id is checked once more by itself
// (`+`, which keeps SQLite from using it for the seek). An interior page
// whose divider keys are out of order sends the seek to a leaf before
// `first`; SQLite would answer from there, with smaller ids, and the check
// makes it read on to the first row at or past `first` instead.
std::string FromRowid(std::int64_t first) {
    const std::string bound = std::to_string(first);
    return " and s.rowid >= " + bound + " and +s.rowid >= " + bound;
}

// Takes a table over row by row. Each of its steps ends, and so does the
// copy, on any layout of damage: every step reads rows from a lower bound
// upwards and moves that bound strictly up, and no call repeats its caller's
// arguments.
// - A seek from `from` answers `from` or above, or nothing: an answer below
//   (the check of FromRowid ignored) counts as unreadable there.
// - PassUnreadable(failedAt) seeks only above `failedAt`, with strides that
//   double up to the last row id, then halves the stretch between the last
//   failure and the first answer: at most some 2 x 63 seeks.
// - Run goes on from the last row id of each run plus one; CopyEachRow from
//   the row it just handled plus one, up to its `last`.
// - CopyRun(first, last) calls itself for [first, middle] and for
//   [next, last] with next > middle >= first, two shorter stretches
//   (middle < last, as last - first >= kRowsAlone there).
// - A batch takes and counts only the rows of its own stretch (FromRowid),
//   never one an earlier batch handled.
class RowByRowCopy {
public:
    RowByRowCopy(const SalvageConnection& db, const RowByRowTable& table, TableCopyRecord& record)
        : m_db(db), m_table(table), m_record(record), m_done(record.Done()) {}

    // The readable rows in runs of row ids, each run taken over with one
    // commit (a commit per row would take hours for a large history).
    void Run() {
        m_done.rows = 0;
        // The history's row ids count up from 1.
        Seek next = ReadableFrom(0);
        while (next.rowid && !m_record.StopAsked()) {
            const std::int64_t first = *next.rowid;
            const std::int64_t last = first > kLastRowid - (kRowsPerBatch - 1) ? kLastRowid : first + kRowsPerBatch - 1;
            if (!CopyRun(first, last) || last == kLastRowid) return;
            next = ReadableFrom(last + 1);
        }
    }

private:
    // The first row id at or after `from`: a value, none (no more rows, or
    // a stop), or a failed read (the row ids there lie on an unreadable
    // page, or came back below `from`).
    struct Seek {
        bool failed = false;
        std::optional<std::int64_t> rowid;
    };
    Seek SeekFrom(std::int64_t from) {
        std::vector<std::string> value;
        const int code = m_db.Run(
            "select s.rowid from " + m_table.rows + " where 1" + FromRowid(from) + " order by s.rowid limit 1",
            &value);
        if (code != SQLITE_OK) return m_record.EndedByStop() ? Seek{} : Seek{true, std::nullopt};
        if (value.empty()) return {};
        const std::int64_t rowid = ToInt64(value.front());
        if (rowid < from) return {true, std::nullopt};
        return {false, rowid};
    }
    // The first readable row at or after `from`, past an unreadable stretch.
    Seek ReadableFrom(std::int64_t from) {
        const Seek next = SeekFrom(from);
        return next.failed ? PassUnreadable(from) : next;
    }

    // After a failed seek at `failedAt` (not negative): the first readable row beyond the
    // unreadable stretch. The stretch is passed with growing strides, then
    // its end is narrowed down, so readable rows just after it are kept.
    Seek PassUnreadable(std::int64_t failedAt) {
        std::int64_t bad = failedAt;
        std::int64_t stride = 1;
        Seek good;
        std::int64_t goodAt = 0;
        for (;;) {
            if (stride > kLastRowid - bad || m_record.StopAsked()) return {};
            goodAt = bad + stride;
            good = SeekFrom(goodAt);
            if (!good.failed) break;
            bad = goodAt;
            stride *= 2;
        }
        while (goodAt - bad > 1 && !m_done.stopped) {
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

    // Takes the row over when it reads whole and could have been written;
    // false when the salvage cannot go on with the table: the fresh history
    // refused a write, or a failure other than damage left it unfinished.
    bool CopyRow(std::int64_t rowid) {
        const std::string id = std::to_string(rowid);
        // By its id: a range steps on to the next row, which may lie on an
        // unreadable page.
        std::string row = " and s.rowid = " + id;
        std::int64_t counted = 0, damaged = 0;
        bool read = m_table.count(row, counted, damaged);
        if (read && counted == 0 && damaged == 0) {
            // Found by the seek but not by its id: a divider key out of
            // order sent the lookup to another leaf. A range of the one row
            // reads on to it.
            row = FromRowid(rowid) + " and s.rowid <= " + id;
            read = m_table.count(row, counted, damaged);
        }
        if (!read) {
            if (m_record.EndedByStop()) return false;
            if (!IsReadFailure(m_db.ExtendedCode())) return m_record.Unfinished(L"a row could not be checked");
            ++m_done.damaged;
            return true;
        }
        if (counted != 1) {
            ++m_done.damaged;
            return true;
        }
        for (const std::string& statement : m_table.statements(row)) {
            if (m_db.Run(statement) == SQLITE_OK) continue;
            if (m_record.EndedByStop() || m_record.Refused()) return false;
            if (!IsReadFailure(m_db.ExtendedCode())) return m_record.Unfinished(L"a row could not be taken over");
            // Its own content cannot be read after all: stepped past.
            ++m_done.damaged;
            return true;
        }
        ++m_done.rows;
        return true;
    }

    // Takes over the rows with ids from `first` to `last`, a readable one
    // among them first: as one batch where all of them read; else each half
    // again, down to single rows around what does not read. False when the
    // copy of the table ends here (a write refused, or a stop).
    bool CopyRun(std::int64_t first, std::int64_t last) {
        if (m_record.StopAsked()) return false;
        switch (CopyBatch(first, last)) {
            case Batch::Committed: return true;
            case Batch::Ended: return false;
            case Batch::Unreadable: break;
        }
        if (last - first < kRowsAlone) return CopyEachRow(first, last);
        const std::int64_t middle = first + (last - first) / 2;
        if (!CopyRun(first, middle)) return false;
        const Seek next = ReadableFrom(middle + 1);
        if (m_done.stopped) return false;
        return !next.rowid || *next.rowid > last || CopyRun(*next.rowid, last);
    }

    // The rows from `first` to `last` one by one, each committed by itself.
    bool CopyEachRow(std::int64_t first, std::int64_t last) {
        Seek next = ReadableFrom(first);
        while (next.rowid && *next.rowid <= last) {
            if (m_record.StopAsked()) return false;
            const std::int64_t rowid = *next.rowid;
            if (!CopyRow(rowid)) return false;
            if (rowid == last) break;
            next = ReadableFrom(rowid + 1);
        }
        return !m_record.StopAsked();
    }

    enum class Batch {
        Committed,
        Unreadable,  // a row in it failed to read: nothing of it was taken over
        Ended,       // a write refused (recorded), a stop, or another failure (recorded as unfinished)
    };
    // One commit for the rows with ids from `first` to `last` (a savepoint
    // inside the caller's transaction), counted only once committed.
    Batch CopyBatch(std::int64_t first, std::int64_t last) {
        const std::string range = FromRowid(first) + " and s.rowid <= " + std::to_string(last);
        // Its write lock taken at once: a batch that read first could find
        // the store's own connection waiting to write, and give up.
        if (m_db.Run(m_table.inTransaction ? "savepoint salvage_batch" : "begin immediate") != SQLITE_OK)
            return Failure();
        bool copied = true;
        for (const std::string& statement : m_table.statements(range)) {
            copied = !m_record.StopAsked() && m_db.Run(statement) == SQLITE_OK;
            if (!copied) break;
        }
        std::int64_t rows = 0, damaged = 0;
        copied = copied && !m_record.StopAsked() && m_table.count(range, rows, damaged);
        if (copied && m_db.Run(m_table.inTransaction ? "release salvage_batch" : "commit") == SQLITE_OK) {
            m_done.rows += rows;
            m_done.damaged += damaged;
            return Batch::Committed;
        }
        const Batch failure = Failure();
        // SQLite may have rolled back already (after a failed read of the
        // disk, or an interrupt): then these fail, harmlessly.
        m_db.Run(m_table.inTransaction ? "rollback to salvage_batch; release salvage_batch" : "rollback");
        return failure;
    }
    // What the failure of the statement just run means for a batch. Any
    // failure but a stop, a refused write or damage leaves the table
    // unfinished: only unreadable rows are stepped past, so row by row it
    // would end the same way, after waiting for a busy lock once more.
    Batch Failure() {
        if (m_record.EndedByStop() || m_record.Refused()) return Batch::Ended;
        if (IsReadFailure(m_db.ExtendedCode())) return Batch::Unreadable;
        m_record.Unfinished(L"a batch of rows could not be taken over");
        return Batch::Ended;
    }

    // Rows whose ids lie this close together are taken over one by one
    // once a batch of them failed to read.
    static constexpr std::int64_t kRowsAlone = 4;
    // Each commit writes the index pages its rows touched, which in a large
    // history are most of them whatever the batch: at 1,000,000 messages a
    // commit takes 0.2 to 0.8 s for 8,192 rows as for 65,536, so the batches
    // are large (a stop waits for no more than the commit under way).
    static constexpr std::int64_t kRowsPerBatch = 65536;
    static constexpr std::int64_t kLastRowid = std::numeric_limits<std::int64_t>::max();

    const SalvageConnection& m_db;
    const RowByRowTable& m_table;
    TableCopyRecord& m_record;
    TableCopied& m_done;
};

}  // namespace

void CopyRowByRow(const SalvageConnection& db, const RowByRowTable& table, TableCopyRecord& record) {
    RowByRowCopy(db, table, record).Run();
}

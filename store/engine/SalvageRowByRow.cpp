#include "SalvageRowByRow.h"

#include <iterator>
#include <limits>
#include <map>
#include <optional>

#include "SalvageConnection.h"
#include "SalvageTableRecord.h"

namespace {

constexpr std::int64_t kLastRowid = std::numeric_limits<std::int64_t>::max();

// The row ids the copy has handled (taken over, or left in the kept file as
// damaged), as runs of consecutive ids: a scan in order makes few of them.
class HandledRowids {
public:
    bool Has(std::int64_t rowid) const {
        const auto after = m_runs.upper_bound(rowid);
        return after != m_runs.begin() && std::prev(after)->second >= rowid;
    }
    // `rowid` must not be handled yet.
    void Add(std::int64_t rowid) {
        auto after = m_runs.upper_bound(rowid);
        const bool joinsAfter = after != m_runs.end() && rowid < kLastRowid && after->first == rowid + 1;
        const std::int64_t last = joinsAfter ? after->second : rowid;
        if (joinsAfter) after = m_runs.erase(after);
        if (after != m_runs.begin() && rowid > std::numeric_limits<std::int64_t>::min() &&
            std::prev(after)->second == rowid - 1)
            std::prev(after)->second = last;
        else
            m_runs.emplace_hint(after, rowid, last);
        ++m_count;
    }
    std::int64_t Count() const { return m_count; }

private:
    std::map<std::int64_t, std::int64_t> m_runs;  // first row id -> last
    std::int64_t m_count = 0;
};

// Takes a table over as a plain scan of it reads it: forward through the
// table's pages in their order, from its first row (a statement with no
// bound on the row id, `not indexed`), taking each row the scan reads whose
// row id was not handled yet. A seek (`s.rowid >= X`) follows the divider
// keys of the interior pages, which damage can leave raised, lowered (in
// order still) or leading to the wrong child: it can pass over rows a scan
// reads. So a seek only starts a scan again past a page that failed to read,
// or goes on from the row a scan read last where it lands on that very row.
//
// The scan is read in windows of positions: first the row ids of up to
// rowsPerBatch rows (one statement, the row ids only), then those rows,
// counted by position from where the scan started (`limit ... offset ...`),
// in one batch, or in halves down to single rows around a row that does not
// read. A statement bound by `limit` stops after its last row, so a window
// never reads past the row before a page that failed to read. Where a range
// of row ids reads the same rows, a window's batch reads them so (RangeOf).
//
// A scan's row ids go down where child pointers are out of order, and a row
// id comes again where a page is reached twice, or where a scan started
// again past a failure reads rows before it once more: rows are keyed by
// their row id, each taken over (and counted) once, from the first place a
// scan read it.
//
// The copy ends on any layout of damage:
// - Each scan reads a finite number of rows (SQLite bounds the depth of the
//   pages it goes down), and stops early once it read more rows handled
//   before than were handled in all, which only pages reached again and
//   again can make it do.
// - A scan goes on by seek only from the row it read last, where the seek
//   lands on that row, and only to a row id above where it went on from
//   last: at most once per row id read.
// - After a failure, the next scan starts at a seek above both where the
//   scan that failed started and every row id it read (PassUnreadable), at
//   a row id at or above that bound: the rows the scans start at have ids
//   that go strictly up, so there are at most as many scans as rows.
//   PassUnreadable itself takes at most some 2 x 63 seeks.
// - A window's batch is split in halves of fewer rows, down to single rows.
class RowByRowCopy {
public:
    RowByRowCopy(const SalvageConnection& db, const RowByRowTable& table, TableCopyRecord& record)
        : m_db(db), m_table(table), m_record(record), m_done(record.Done()) {}

    void Run() {
        m_done.rows = 0;
        std::optional<std::int64_t> from;  // none: the table's first row
        while (!m_record.StopAsked()) {
            m_highestRead.reset();
            if (ScanFrom(from) != ScanEnd::Failed) return;
            // The history's row ids count up from 1.
            std::int64_t bound = from.value_or(0);
            if (m_highestRead && *m_highestRead > bound) bound = *m_highestRead;
            const Seek next = PassUnreadable(bound);
            if (!next.rowid) return;
            from = next.from;
        }
    }

private:
    // Where a scan starts: at the table's first row, or where SQLite's seek
    // for the first row id at or after `from` lands.
    struct ScanStart {
        std::optional<std::int64_t> from;
    };
    // The rows of the scan from `start`, `offset` rows on, at most `count`
    // of them: `columns` of each.
    std::string Scan(const ScanStart& start, const std::string& columns, std::int64_t offset,
                     std::int64_t count) const {
        return "select " + columns + " from " + m_table.rows +
               (start.from ? " where s.rowid >= " + std::to_string(*start.from) : std::string()) + " limit " +
               std::to_string(count) + " offset " + std::to_string(offset);
    }
    // The same rows, as a FROM clause naming them `s`.
    std::string ScannedRows(const ScanStart& start, std::int64_t offset, std::int64_t count) const {
        return "(" + Scan(start, "s.*", offset, count) + ") s";
    }

    enum class ScanEnd {
        Finished,  // the scan read on to the table's end
        Failed,    // a page did not read (or pages came again and again)
        Ended,     // a write refused, a stop, or another failure (recorded)
    };
    // Takes over the rows a scan from `from` reads, window by window.
    ScanEnd ScanFrom(std::optional<std::int64_t> from) {
        ScanStart start{from};
        std::int64_t offset = 0;
        std::int64_t readAgain = 0;
        for (;;) {
            if (m_record.StopAsked()) return ScanEnd::Ended;
            // The row ids of the window, and of the row after it, where a
            // range of row ids would stop (RangeOf).
            std::vector<std::string> listed;
            const int code = m_db.Run(Scan(start, "s.rowid", offset, m_table.rowsPerBatch + 1), &listed);
            if (code != SQLITE_OK) {
                if (m_record.EndedByStop()) return ScanEnd::Ended;
                if (!IsReadFailure(m_db.ExtendedCode())) {
                    m_record.Unfinished(L"the rows could not be listed");
                    return ScanEnd::Ended;
                }
            }
            std::vector<std::int64_t> rowids;
            rowids.reserve(listed.size());
            for (const std::string& rowid : listed) rowids.push_back(ToInt64(rowid));
            std::optional<std::int64_t> following;
            if (static_cast<std::int64_t>(rowids.size()) > m_table.rowsPerBatch) {
                following = rowids.back();
                rowids.pop_back();
            }
            const std::optional<std::string> range =
                code == SQLITE_OK ? RangeOf(start, offset, rowids, following) : std::nullopt;
            if (!TakeOver(start, offset, rowids, range, readAgain)) return ScanEnd::Ended;
            if (code != SQLITE_OK || readAgain > m_handled.Count()) return ScanEnd::Failed;
            if (!following) return ScanEnd::Finished;
            offset += m_table.rowsPerBatch;
            // Each window would otherwise step over all the rows before it
            // once more.
            const std::int64_t last = rowids.back();
            if (start.from && last <= *start.from) continue;
            const Seek landed = SeekFrom(last, false);
            if (m_done.stopped) return ScanEnd::Ended;
            if (landed.rowid == last) {
                start.from = last;
                offset = 1;
            }
        }
    }

    // The rows of a window of the scan from `start` at `offset` (their row
    // ids `rowids`, the row after them `following`, none at the table's end)
    // as a range of row ids, where SQLite reads that range as the very same
    // rows: it begins where the scan began, at its first row or where the
    // seek for `start.from` lands (which is that row, stepped over, for
    // `offset` 1: ScanFrom), the row ids go up, and the row after them is
    // larger. Through a range SQLite reads only the values each statement
    // needs, through `limit` (ScannedRows) every value of every row. None
    // otherwise.
    std::optional<std::string> RangeOf(const ScanStart& start, std::int64_t offset,
                                       const std::vector<std::int64_t>& rowids,
                                       std::optional<std::int64_t> following) const {
        if (rowids.empty() || offset > (start.from ? 1 : 0)) return std::nullopt;
        std::string bound;
        if (start.from) {
            const std::int64_t from = *start.from;
            if (offset == 0 ? rowids.front() < from : rowids.front() <= from) return std::nullopt;
            bound = " and s.rowid >= " + std::to_string(from) + " and +s.rowid " + (offset == 0 ? ">= " : "> ") +
                    std::to_string(from);
        }
        for (std::size_t i = 1; i < rowids.size(); ++i)
            if (rowids[i] <= rowids[i - 1]) return std::nullopt;
        if (following && *following <= rowids.back()) return std::nullopt;
        return "(select s.* from " + m_table.rows + " where 1" + bound +
               " and s.rowid <= " + std::to_string(rowids.back()) + ") s";
    }

    // Takes over the rows the scan from `start` read at `offset` on (their
    // row ids `rowids`) that were not handled yet, in runs of such rows;
    // through `range` (RangeOf) where all of them are one run. False when
    // the copy of the table ends here.
    bool TakeOver(const ScanStart& start, std::int64_t offset, const std::vector<std::int64_t>& rowids,
                  const std::optional<std::string>& range, std::int64_t& readAgain) {
        for (const std::int64_t rowid : rowids)
            if (!m_highestRead || rowid > *m_highestRead) m_highestRead = rowid;
        std::size_t first = 0;
        while (first < rowids.size()) {
            if (m_handled.Has(rowids[first])) {
                ++readAgain;
                ++first;
                continue;
            }
            std::size_t end = first;
            for (; end < rowids.size() && !m_handled.Has(rowids[end]); ++end) m_handled.Add(rowids[end]);
            const std::int64_t at = offset + static_cast<std::int64_t>(first);
            const std::int64_t count = static_cast<std::int64_t>(end - first);
            const bool whole = range && first == 0 && end == rowids.size();
            if (!CopyRun(start, at, count, whole ? *range : ScannedRows(start, at, count))) return false;
            first = end;
        }
        return true;
    }

    // Takes over `count` rows of the scan from `start` at `offset` (`rows`
    // as a FROM clause): as one batch where all of them read; else each
    // half again, down to single rows, one that does not read left as
    // damaged. False when the copy of the table ends here (a write refused,
    // a stop, or another failure).
    bool CopyRun(const ScanStart& start, std::int64_t offset, std::int64_t count, const std::string& rows) {
        if (m_record.StopAsked()) return false;
        switch (CopyBatch(rows)) {
            case Batch::Committed: return true;
            case Batch::Ended: return false;
            case Batch::Unreadable: break;
        }
        if (count == 1) {
            ++m_done.damaged;
            return true;
        }
        if (count <= kRowsAlone) {
            for (std::int64_t row = 0; row < count; ++row)
                if (!CopyRun(start, offset + row, 1, ScannedRows(start, offset + row, 1))) return false;
            return true;
        }
        const std::int64_t half = count / 2;
        return CopyRun(start, offset, half, ScannedRows(start, offset, half)) &&
               CopyRun(start, offset + half, count - half, ScannedRows(start, offset + half, count - half));
    }

    enum class Batch {
        Committed,
        Unreadable,  // a row in it failed to read: nothing of it was taken over
        Ended,       // a write refused (recorded), a stop, or another failure (recorded as unfinished)
    };
    // One commit for the rows of `rows` (a savepoint inside the caller's
    // transaction), counted only once committed.
    Batch CopyBatch(const std::string& rows) {
        // Its write lock taken at once: a batch that read first could find
        // the store's own connection waiting to write, and give up.
        if (m_db.Run(m_table.inTransaction ? "savepoint salvage_batch" : "begin immediate") != SQLITE_OK)
            return Failure();
        bool copied = true;
        for (const std::string& statement : m_table.statements(rows)) {
            copied = !m_record.StopAsked() && m_db.Run(statement) == SQLITE_OK;
            if (!copied) break;
        }
        std::int64_t taken = 0, damaged = 0;
        copied = copied && !m_record.StopAsked() && m_table.count(rows, taken, damaged);
        if (copied && m_db.Run(m_table.inTransaction ? "release salvage_batch" : "commit") == SQLITE_OK) {
            m_done.rows += taken;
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

    // Where SQLite's seek for the first row id at or after `from` lands: the
    // row id read there (none: no more rows, or a stop), or a failed read.
    // `atOrAfter`: the row ids read there are checked once more by
    // themselves (`+`, which keeps SQLite from using it for the seek), so
    // that a seek sent to a leaf before `from` by a divider key out of order
    // reads on to the first row at or past `from`.
    struct Seek {
        bool failed = false;
        std::int64_t from = 0;
        std::optional<std::int64_t> rowid;
    };
    Seek SeekFrom(std::int64_t from, bool atOrAfter) {
        const std::string bound = std::to_string(from);
        std::vector<std::string> value;
        const int code = m_db.Run("select s.rowid from " + m_table.rows + " where s.rowid >= " + bound +
                                      (atOrAfter ? " and +s.rowid >= " + bound : std::string()) + " limit 1",
                                  &value);
        if (code != SQLITE_OK) return m_record.EndedByStop() ? Seek{} : Seek{true, from, std::nullopt};
        if (value.empty()) return {false, from, std::nullopt};
        const std::int64_t rowid = ToInt64(value.front());
        // Checked by SQLite already; the copy's end rests on it.
        if (atOrAfter && rowid < from) return {true, from, std::nullopt};
        return {false, from, rowid};
    }

    // After a failure, where a scan can start again above `failedAt` (not
    // negative): the first seek above it whose rows read (none: no more
    // rows, or a stop). The unreadable stretch is passed with growing
    // strides, then its end is narrowed down, so readable rows just after it
    // are kept.
    Seek PassUnreadable(std::int64_t failedAt) {
        std::int64_t bad = failedAt;
        std::int64_t stride = 1;
        Seek good;
        for (;;) {
            if (stride > kLastRowid - bad || m_record.StopAsked()) return {};
            good = SeekFrom(bad + stride, true);
            if (!good.failed) break;
            bad += stride;
            stride *= 2;
        }
        while (good.from - bad > 1 && !m_done.stopped) {
            const Seek found = SeekFrom(bad + (good.from - bad) / 2, true);
            if (found.failed)
                bad = found.from;
            else
                good = found;
        }
        return m_done.stopped ? Seek{} : good;
    }

    // Rows this few of a batch that failed to read are taken over one by one.
    static constexpr std::int64_t kRowsAlone = 4;

    const SalvageConnection& m_db;
    const RowByRowTable& m_table;
    TableCopyRecord& m_record;
    TableCopied& m_done;
    HandledRowids m_handled;
    // The highest row id the scans read since the last failure.
    std::optional<std::int64_t> m_highestRead;
};

}  // namespace

void CopyRowByRow(const SalvageConnection& db, const RowByRowTable& table, TableCopyRecord& record) {
    RowByRowCopy(db, table, record).Run();
}

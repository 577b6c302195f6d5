/*
 * Keeps an in-memory, column-by-column copy of one database table and merges a fresh read into it
 * on each synchronisation. SincData reads every cached column, with up to kReadAttempts tries.
 * Under the owner's lock it then removes rows whose id no longer comes back and merges the rest by
 * the id in the first column. For each watched column whose value differs it collects a Change,
 * posted as a closure to a DeliveryQueue and delivered after the lock is dropped. GetRows answers
 * queries from the cached values alone, chaining CDBCondition objects joined by And or Or.
 */
#include "CDBTable.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "CDBCache2.h"
#include "DbConnection.h"
#include "DebugTrace.h"
#include "DeliveryQueue.h"
#include "Seams.h"
#include "ServerLocks.h"
#include "Utf8SqlText.h"

struct CDBTable::Column {
    std::string name;
    long kind = KindInteger;
    std::vector<winlib::Variant> values;  // parallel lists: entry i of every column is row i
    std::vector<std::unique_ptr<IChangeCallback>> callbacks;
    // eventNumber and notifyNewRows are kept per column, not per callback, so every callback on
    // the column gets the same number.
    long eventNumber = 0;
    bool notifyNewRows = false;

    bool Watched() const { return !callbacks.empty(); }
};

// One difference found during a merge. A vanished row carries an empty newValue, and a newly seen
// row an empty oldValue.
struct CDBTable::Change {
    const Column* column;
    long rowId;
    winlib::Variant oldValue;
    winlib::Variant newValue;
};

namespace {

// Row ids as the cache keeps them: integer variants.
std::optional<long> CachedId(const VARIANT& value) {
    // Any other type counts as no id, so RemoveVanishedRows drops that row and MergeFreshRows
    // never matches it.
    if (value.vt != VT_I4) return std::nullopt;
    return value.lVal;
}

// A fresh row's id is the leading integer of its first text; an empty row reads as id 0.
long FreshId(const DbRow& row) { return row.empty() ? 0 : static_cast<long>(LeadingInteger(row.front())); }

// Owner's lock while the table belongs to a cache; nothing otherwise.
class OwnerLock {
public:
    explicit OwnerLock(CDBCache2* owner) {
        // Without an owner the table takes no lock. The recursive mutex lets code that already
        // holds the owner's lock enter again.
        if (owner) m_scope.emplace(owner->Lock());
    }

private:
    std::optional<ServerLockScope<std::recursive_mutex>> m_scope;
};

}  // namespace

CDBTable::CDBTable(std::string name) : m_name(std::move(name)) {}

CDBTable::~CDBTable() = default;

const std::vector<std::string>& CDBTable::Columns() const { return m_columnNames; }

// The length of the first column's list; with no columns it is 0.
std::size_t CDBTable::RowCount() const { return m_columns.empty() ? 0 : m_columns.front()->values.size(); }

void CDBTable::AddColumn(const std::string& column, long kind) {
    // Cleared because a new column or a changed kind means the same texts may convert to other
    // values. Every row is then converted and compared again on the next merge.
    m_mergedTexts.clear();
    if (Column* existing = Find(column)) {
        existing->kind = kind;
        return;
    }
    auto added = std::make_unique<Column>();
    added->name = column;
    added->kind = kind;
    // A column added after rows were cached gets empty values for them.
    added->values.resize(RowCount());
    m_columns.push_back(std::move(added));
    m_columnNames.push_back(column);
}

void CDBTable::AddCallback(const void* target, std::unique_ptr<IChangeCallback> callback, long eventNumber,
                           const std::string& column, bool notifyNewRows) {
    Column* watched = Find(column);
    // An unknown column or a null callback is dropped without notice.
    if (!watched || !callback) return;
    watched->callbacks.push_back(std::move(callback));
    DebugTrace("Add New Callbacker for Skype 0x%llx\n",
               static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(target)));
    watched->eventNumber = eventNumber;
    watched->notifyNewRows = notifyNewRows;
}

CDBTable::Column* CDBTable::Find(const std::string& column) {
    for (auto& c : m_columns)
        if (c->name == column) return c.get();
    return nullptr;
}

DeliveryQueue& CDBTable::Deliveries() {
    if (m_owner) return m_owner->Deliveries();
    // Created on first need and kept for later synchronisations.
    if (!m_ownDeliveries) m_ownDeliveries = std::make_unique<DeliveryQueue>();
    return *m_ownDeliveries;
}

bool CDBTable::SincData(DbConnection& connection) {
    DebugTrace("Start sync for CDBTable\n");
    // With no columns nothing is read, but queued deliveries still go out below.
    if (!m_columns.empty()) {
        // One open handle serves every table of a synchronisation.
        if (!connection.Connected()) connection.Connect(DbConnection::kOpenReadOnly);
        DbRows fresh;
        if (ReadRows(connection, fresh)) {
            // The lock covers only the removal and merge, not the read. It is released before
            // Deliver runs the callbacks.
            OwnerLock lock(m_owner);
            RemoveVanishedRows(fresh);
            MergeFreshRows(fresh);
        }
        // The connection stays open: the cache closes it after its last table.
    }
    DebugTrace("End sync for CDBTable\n");
    Deliveries().Deliver();
    return true;
}

bool CDBTable::ReadRows(DbConnection& connection, DbRows& rows) {
    for (int attempt = 1; attempt <= kReadAttempts; ++attempt) {
        // Each attempt selects every cached column of the table, and a return of 0 means success.
        if (connection.Select(m_columnNames, {m_name}, {}, rows, false) == 0) return true;
        DebugTrace("Failed execute SQL in CDBTable::SincData\n");
        // A busy main.db was waited for already, up to the bound.
        if (connection.LastFailureWasBusy()) break;
        // With kReadAttempts 3 and kReadPauseMs 1000, a read that keeps failing for a reason other
        // than busy pauses twice, about two seconds in all.
        if (attempt < kReadAttempts) seams::RetryPause(kReadPauseMs);
    }
    return false;
}

void CDBTable::RemoveVanishedRows(const DbRows& fresh) {
    std::unordered_set<long> freshIds;
    for (const DbRow& row : fresh) freshIds.insert(FreshId(row));

    // m_columns is not empty here, since SincData reads only then. Its first column holds the ids.
    const auto& ids = m_columns.front()->values;
    std::vector<std::size_t> vanished;
    for (std::size_t p = 0; p < ids.size(); ++p) {
        const auto id = CachedId(ids[p]);
        // A cached row without an integer id always counts as vanished.
        if (!id || !freshIds.count(*id)) vanished.push_back(p);
    }
    // From the highest position down, so the positions still to go stay valid.
    for (auto p = vanished.rbegin(); p != vanished.rend(); ++p) {
        const long rowId = CachedId(m_columns.front()->values[*p]).value_or(0);
        std::vector<Change> changes;
        for (auto& column : m_columns) {
            winlib::Variant& cached = column->values[*p];
            if (column->Watched()) {
                // Dates and booleans report no old value for a row that left.
                winlib::Variant old = column->kind == KindInteger || column->kind == KindText ? cached : winlib::Variant();
                changes.push_back({column.get(), rowId, std::move(old), winlib::Variant()});
            }
            // Erased at the same position from every column, so the lists stay parallel.
            column->values.erase(column->values.begin() + static_cast<std::ptrdiff_t>(*p));
        }
        // Each vanished row posts its own batch of reports, with an empty row.
        PostChanges(changes, DbRow());
    }
}

void CDBTable::MergeFreshRows(DbRows& fresh) {
    std::unordered_map<long, std::size_t> positions;
    const auto& ids = m_columns.front()->values;
    for (std::size_t p = 0; p < ids.size(); ++p) {
        // emplace keeps the first position when two cached rows share an id.
        if (const auto id = CachedId(ids[p])) positions.emplace(*id, p);
    }
    for (const DbRow& row : fresh) {
        const long rowId = FreshId(row);
        const auto found = positions.find(rowId);
        const bool isNew = found == positions.end();
        if (!isNew) {
            const auto merged = m_mergedTexts.find(rowId);
            // Only a row already cached can be skipped: its texts equal the ones last merged, so
            // none of its values can differ.
            if (merged != m_mergedTexts.end() && merged->second == row) continue;
        }
        std::vector<Change> changes;
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            Column& column = *m_columns[c];
            // A fresh row shorter than the column list gives empty text for the missing columns.
            winlib::Variant value = ColumnValue(c < row.size() ? row[c] : std::string(), column.kind);
            if (isNew) {
                // A new row reports only with notifyNewRows, and then with an empty old value.
                if (column.Watched() && column.notifyNewRows) changes.push_back({&column, rowId, winlib::Variant(), value});
                column.values.push_back(std::move(value));
            } else {
                winlib::Variant& cached = column.values[found->second];
                // Values unchanged by SameVariant report nothing and are not rewritten.
                if (SameVariant(cached, value)) continue;
                if (column.Watched()) changes.push_back({&column, rowId, cached, value});
                cached = std::move(value);
            }
        }
        // Recorded so that a later fresh row with the same id merges into this one. For example,
        // ids 7 and 7 in one read leave one cached row holding the second row's values.
        if (isNew) positions.emplace(rowId, m_columns.front()->values.size() - 1);
        PostChanges(changes, row);
    }
    // An id read twice holds the values of its last row, not one text:
    // such rows are always merged in full.
    m_mergedTexts.clear();
    std::unordered_set<long> repeated;
    for (DbRow& row : fresh) {
        const long rowId = FreshId(row);
        // emplace fails for an id already stored; such ids are collected and erased after the
        // loop. The texts are moved out of fresh, which is not read again.
        if (!m_mergedTexts.emplace(rowId, std::move(row)).second) repeated.insert(rowId);
    }
    for (long rowId : repeated) m_mergedTexts.erase(rowId);
}

void CDBTable::PostChanges(std::vector<Change>& changes, const DbRow& row) {
    // Stable sort by column name: reports go out in name order, and changes of the same column
    // keep their collected order.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.column->name < b.column->name; });
    for (Change& change : changes) {
        ChangeReport report{change.column->eventNumber, change.rowId, std::move(change.oldValue),
                            std::move(change.newValue), row};
        const Column* column = change.column;
        // The closure reads column->callbacks at delivery, so a callback added in between also
        // gets the report.
        Deliveries().Post([column, report = std::move(report)] {
            for (const auto& callback : column->callbacks) callback->OnChange(report);
        });
    }
}

bool CDBTable::GetRows(const std::vector<std::string>& columns, const std::vector<CDBCondition>& conditions,
                       ColumnValues& result) {
    OwnerLock lock(m_owner);
    std::vector<const Column*> requested;
    for (const std::string& name : columns) {
        const Column* column = Find(name);
        // An unknown requested column fails the call before result is touched.
        if (!column) return false;
        requested.push_back(column);
    }
    // Only the requested columns are emptied; other entries of result stay as they were.
    for (const std::string& name : columns) result[name].clear();

    // marks[p] == k: row p matched the first k conditions.
    const std::size_t rowCount = RowCount();
    std::vector<std::size_t> marks(rowCount, 0);
    // Conditions are taken left to right with no precedence. After And, a row advances only if it
    // stood at k-1 and matches. After Or, a row at k-1 advances anyway, and any row matching
    // condition k jumps to k. For example, with A And B Or C, a row failing A and B but matching C
    // ends at 3 and is returned.
    for (std::size_t k = 1; k <= conditions.size(); ++k) {
        const CDBCondition& condition = conditions[k - 1];
        const Column* column = Find(condition.Column());
        const bool joinedByOr = k > 1 && conditions[k - 2].ConnectorToNext() == CDBCondition::Or;
        for (std::size_t p = 0; p < rowCount; ++p) {
            // A condition on a column the table lacks never matches.
            const bool matches = column && condition.Matches(column->values[p]);
            if (marks[p] == k - 1 && (matches || joinedByOr)) {
                marks[p] = k;
            } else if (joinedByOr && matches) {
                marks[p] = k;
            }
        }
    }
    bool found = false;
    for (std::size_t p = 0; p < rowCount; ++p) {
        // With no conditions every mark stays 0, so every cached row is returned.
        if (marks[p] != conditions.size()) continue;
        found = true;
        for (const Column* column : requested) result[column->name].push_back(column->values[p]);
    }
    // Also false for an empty table, even though result then holds empty lists for the requested
    // columns.
    return found;
}

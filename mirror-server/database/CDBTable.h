#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CDBCondition.h"
#include "ChangeReport.h"
#include "ColumnKinds.h"
#include "Variant.h"

class CDBCache2;
class DbConnection;
class DeliveryQueue;

// Requested column -> its values, one per row, in row order.
using ColumnValues = std::map<std::string, std::vector<winlib::Variant>>;

// An in-memory copy of some columns of one messenger table, merged by row
// id on every synchronisation; changes of watched columns are reported to
// the callbacks registered for them.
class CDBTable {
public:
    static constexpr int kReadAttempts = 3;
    static constexpr unsigned kReadPauseMs = 1000;

    explicit CDBTable(std::string name);
    virtual ~CDBTable();
    CDBTable(const CDBTable&) = delete;
    CDBTable& operator=(const CDBTable&) = delete;

    // Re-reads the table on the connection (opened read-only here) and
    // merges the rows. A read that keeps failing leaves the cached rows as
    // they were. Returns true.
    virtual bool SincData(DbConnection& connection);
    // Cached rows that match every condition: for each requested column its
    // values in row order. False for a column the table does not have, or
    // when no row matches.
    virtual bool GetRows(const std::vector<std::string>& columns, const std::vector<CDBCondition>& conditions,
                         ColumnValues& result);
    virtual void ResetPath() {}
    // A fresh history took the place of the one copied into before: the
    // next copy brings every message of main.db that it lacks.
    virtual void RequestRefill() {}
    // Whether the table's last synchronisation stopped short on a database
    // of its own (beyond the connection it is handed) that stayed busy past
    // the bound or could not be written: a later try may get through.
    virtual bool WantsAnotherTry() const { return false; }

    // The first column added is the row id by which rows are merged.
    void AddColumn(const std::string& column, long kind);
    // Watches a column: changes of it go to callback, tagged with
    // eventNumber; with notifyNewRows a row seen for the first time reports
    // its value too. target names the object the callback serves, for the
    // trace. A later registration on the column sets its number and flag.
    void AddCallback(const void* target, std::unique_ptr<IChangeCallback> callback, long eventNumber,
                     const std::string& column, bool notifyNewRows);

    const std::string& Name() const { return m_name; }
    CDBCache2* Owner() const { return m_owner; }
    const std::vector<std::string>& Columns() const;
    std::size_t RowCount() const;

protected:
    // Where this table's change reports wait for delivery: the owner's
    // queue, or the table's own one while it belongs to no cache.
    DeliveryQueue& Deliveries();

private:
    friend class CDBCache2;
    struct Column;
    struct Change;

    void SetOwner(CDBCache2* owner) { m_owner = owner; }
    bool ReadRows(DbConnection& connection, DbRows& rows);
    void RemoveVanishedRows(const DbRows& fresh);
    void MergeFreshRows(DbRows& fresh);
    void PostChanges(std::vector<Change>& changes, const DbRow& row);
    Column* Find(const std::string& column);

    std::string m_name;
    std::vector<std::string> m_columnNames;
    std::vector<std::unique_ptr<Column>> m_columns;  // in column order
    // The texts each cached row was last merged from, by row id: a row read
    // again unchanged needs no conversion and no comparison.
    std::unordered_map<long, DbRow> m_mergedTexts;
    CDBCache2* m_owner = nullptr;
    std::unique_ptr<DeliveryQueue> m_ownDeliveries;
};

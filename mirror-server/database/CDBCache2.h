#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CDBCondition.h"
#include "CDBTable.h"
#include "DeliveryQueue.h"

// One account's cache of messenger tables. A synchronisation re-reads every
// table in the order added; the message table's step is the history copy.
// Each table's read and merge and every row lookup of one cache are
// serialised by a lock the holding thread may take again; the history copy
// runs under the message table's own mutex instead. The events they produce
// are delivered once the synchronising thread holds none of these locks.
class CDBCache2 {
public:
    static constexpr const char* kMessagesTable = "[main].[Messages]";

    // mainDbPath: UTF-8.
    explicit CDBCache2(std::string mainDbPath);
    virtual ~CDBCache2();
    CDBCache2(const CDBCache2&) = delete;
    CDBCache2& operator=(const CDBCache2&) = delete;

    // Takes the table; a second table of the same name replaces the first.
    CDBTable& AddTable(std::unique_ptr<CDBTable> table);
    // One synchronisation of every table, then delivery of its events. False
    // when a step gave up on a database (main.db or the history) that stayed
    // busy past the bound, or could not write into the history: what it
    // would have read or copied waits for a later synchronisation.
    bool SincData();
    // A direct query on main.db: for each requested column its texts as
    // VT_BSTR, row by row. Conditions are joined by their connectors.
    void Select(const std::vector<std::string>& columns, const std::string& table,
                const std::vector<CDBCondition>& conditions, ColumnValues& result);
    // Makes every table read the history database folder again.
    void ResetPaths();
    // The next synchronisation refills a fresh history (CDBTable::RequestRefill).
    void RequestRefill();

    void SetSyncMessages(bool on) { m_syncMessages = on; }
    bool SyncMessages() const { return m_syncMessages; }

    const std::string& Path() const { return m_path; }
    CDBTable* Table(const std::string& name) const;
    std::recursive_mutex& Lock() { return m_lock; }
    DeliveryQueue& Deliveries() { return m_deliveries; }

private:
    std::string m_path;
    std::map<std::string, std::unique_ptr<CDBTable>> m_tables;
    std::vector<std::string> m_order;
    std::atomic<bool> m_syncMessages{false};
    std::recursive_mutex m_lock;
    // Declared last: destroyed first, before the tables its deliveries name.
    DeliveryQueue m_deliveries;
};

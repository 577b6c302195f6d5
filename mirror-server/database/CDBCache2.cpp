#include "CDBCache2.h"

#include <algorithm>

#include "DbConnection.h"
#include "DebugTrace.h"
#include "ServerLocks.h"
#include "Utf8Text.h"

CDBCache2::CDBCache2(std::string mainDbPath) : m_path(std::move(mainDbPath)) {}

CDBCache2::~CDBCache2() = default;

CDBTable& CDBCache2::AddTable(std::unique_ptr<CDBTable> table) {
    ServerLockScope<std::recursive_mutex> lock(m_lock);
    table->SetOwner(this);
    const std::string name = table->Name();
    CDBTable& added = *table;
    // A replaced table keeps its place, so no table is synchronised twice.
    if (!m_tables.count(name)) m_order.push_back(name);
    m_tables[name] = std::move(table);
    return added;
}

bool CDBCache2::SincData() {
    DebugTrace("Start SINC\n");
    bool tryAgain = false;
    std::vector<std::pair<std::string, CDBTable*>> tables;
    {
        ServerLockScope<std::recursive_mutex> lock(m_lock);
        for (const std::string& name : m_order) tables.emplace_back(name, m_tables.at(name).get());
    }
    if (!tables.empty()) {
        DbConnection connection(m_path);
        for (const auto& [name, table] : tables) {
            DebugTrace("BEFORE SINC table %s \n", name.c_str());
            if (name == kMessagesTable) {
                if (!m_syncMessages) continue;
                // The history copy keeps no cached row and has its own
                // mutex: outside the cache's lock its NewMessages goes out
                // as soon as the copy ends, not after the tables that follow.
                table->SincData(connection);
                tryAgain = tryAgain || table->WantsAnotherTry();
            } else {
                ServerLockScope<std::recursive_mutex> lock(m_lock);
                table->SincData(connection);
            }
            DebugTrace("\tAFTERSINC table\n");
        }
        tryAgain = tryAgain || connection.GaveUpOnBusy();
        connection.Close();
    }
    m_deliveries.Deliver();
    if (tryAgain) DebugTrace("SINC left work for another try (a database busy or not writable)\n");
    return !tryAgain;
}

void CDBCache2::Select(const std::vector<std::string>& columns, const std::string& table,
                       const std::vector<CDBCondition>& conditions, ColumnValues& result) {
    std::string where;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        conditions[i].ToSql(where);
        if (i + 1 < conditions.size()) where += conditions[i].ConnectorToNext() == CDBCondition::Or ? " OR " : " AND ";
    }
    DbConnection connection(m_path);
    DbRows rows;
    connection.Select(columns, {table}, where.empty() ? std::vector<std::string>{} : std::vector<std::string>{where},
                      rows, true);
    for (const DbRow& row : rows) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // Texts from SQLite are UTF-8.
            result[columns[c]].emplace_back(std::wstring_view(DecodeUtf8(c < row.size() ? row[c] : std::string())));
        }
    }
}

// Without the cache's lock: the tables are fixed once the account is set up,
// and ResetPath only raises a flag, so a running synchronisation is not
// waited for.
void CDBCache2::ResetPaths() {
    for (auto& [name, table] : m_tables) table->ResetPath();
}

// Only raises a flag, like ResetPaths.
void CDBCache2::RequestRefill() {
    for (auto& [name, table] : m_tables) table->RequestRefill();
}

CDBTable* CDBCache2::Table(const std::string& name) const {
    const auto found = m_tables.find(name);
    return found == m_tables.end() ? nullptr : found->second.get();
}

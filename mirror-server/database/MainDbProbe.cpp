#include "MainDbProbe.h"

#include <sqlite3.h>

#include <string>

#include "BusyPauses.h"
#include "DbConnection.h"
#include "Utf8SqlText.h"

namespace main_db_probe {
namespace {

// The columns the copy reads of each table: each row read whole, its
// overflow pages too.
std::string ReadRows(MainTable table) {
    switch (table) {
        case MainTable::Contacts:
            return "select count(*), max(length(skypename)), max(length(pstnnumber)), max(length(displayname)), "
                   "max(isauthorized) from Contacts";
        case MainTable::Conversations:
            return "select count(*), max(length(identity)), max(length(displayname)), max(type), "
                   "max(last_activity_timestamp) from Conversations";
        case MainTable::Participants:
            return "select count(*), max(convo_id), max(length(identity)) from Participants";
        case MainTable::Messages:
            return "select count(*), max(length(body_xml)), max(length(author)), max(convo_id) from Messages";
    }
    return {};
}

}  // namespace

std::optional<std::vector<UnreadableIds::Span>> FindUnreadableRows(DbConnection& mainDb, MainTable table,
                                                                   std::int64_t lowest, std::int64_t highest) {
    const std::string rows = ReadRows(table);
    // One read transaction for every look: a look that meets a damaged page
    // fails alone, and under Wine each statement on its own takes and drops
    // the file's locks.
    mainDb.Execute("begin");
    const auto found =
        FindUnreadableIds(lowest, highest, [&](std::int64_t from, std::int64_t to) -> std::optional<bool> {
            // One id is sought alone, never read past.
            const std::string sql = to - from == 1 ? rows + " where id = ?1" : rows + " where id > ?1 and id <= ?2";
            const std::vector<SqlValue> values =
                to - from == 1 ? std::vector<SqlValue>{to} : std::vector<SqlValue>{from, to};
            const int code = mainDb.Run(sql, values);
            if (code == SQLITE_OK) return true;
            if (IsDamagedFileCode(code)) return false;
            return std::nullopt;
        });
    // The end of a read transaction that met damage reports it again.
    if (mainDb.Handle() && !sqlite3_get_autocommit(mainDb.Handle())) mainDb.Execute("rollback");
    return found;
}

std::optional<std::int64_t> HighestId(DbConnection& mainDb, MainTable table) {
    DbRows rows;
    if (mainDb.Run("select max(id) from " + std::string(MainTableName(table)), {}, &rows) != SQLITE_OK ||
        rows.empty() || rows.front().empty())
        return std::nullopt;
    return LeadingInteger(rows.front().front());
}

std::optional<bool> TablePasses(DbConnection& mainDb, MainTable table) {
    DbRows rows;
    const int code = mainDb.Run("pragma quick_check(" + std::string(MainTableName(table)) + ")", {}, &rows);
    // A page SQLite cannot make sense of fails the check itself.
    if (IsDamagedFileCode(code)) return false;
    if (code != SQLITE_OK) return std::nullopt;
    return rows.size() == 1 && !rows.front().empty() && rows.front().front() == "ok";
}

}  // namespace main_db_probe

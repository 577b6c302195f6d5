#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace testsupport {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Table and column names are spliced into SQL text; they come from our own
// code, and this check keeps anything else out.
void RequirePlainIdentifier(std::string_view name);

// One prepared "insert into table (columns) values (?, ...)" reused for many
// rows: values are bound in column order, then Run() inserts the row.
// An empty optional binds NULL; an INTEGER PRIMARY KEY bound NULL gets the
// next row id.
class InsertStatement {
public:
    InsertStatement(sqlite3* db, std::string_view table, std::span<const std::string_view> columns);

    InsertStatement& Int(std::optional<std::int64_t> value);
    InsertStatement& Text(const std::optional<std::string>& value);
    // Inserts the bound row and returns its row id; throws when SQLite fails
    // or when not every column got a value.
    std::int64_t Run();

private:
    int NextIndex();

    sqlite3* m_db;
    StatementHandle m_statement;
    std::string m_table;
    int m_columns = 0;
    int m_bound = 0;
};

}  // namespace testsupport

/*
 * Builds a messenger main.db schema of version 66 or 70 in an SQLite connection from the stored
 * CREATE text. The text is cut into whole statements with sqlite3_complete, and each statement is
 * then sorted by its leading words into index statements and all others. This lets tables and
 * indexes be created in two separate passes, each keeping the text's order. CreateMainDbSchema
 * runs both passes in one transaction, while bulk loads call CreateMainDbTables before the rows go
 * in and CreateMainDbIndexes after. Any SQLite refusal surfaces as std::runtime_error carrying
 * SQLite's message.
 */
#include "MainDbSchema.h"

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "InsertStatement.h"
#include "MainDbSchemaText.h"

namespace testsupport {

namespace {

void ExecuteOrThrow(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec may leave error null, so the connection's own message is the fallback; the
        // text is copied into message before sqlite3_free releases the buffer.
        std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw std::runtime_error("main.db schema: " + message);
    }
}

bool IsIndexStatement(std::string_view sql) {
    // Leading whitespace is skipped. A statement that is only whitespace becomes empty and matches
    // neither prefix.
    std::size_t start = sql.find_first_not_of(" \t\r\n");
    sql.remove_prefix(start == std::string_view::npos ? sql.size() : start);
    auto startsWith = [&](std::string_view prefix) {
        if (sql.size() < prefix.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            // Only the statement side is upper-cased, so the prefixes must be written in upper
            // case; "create index" in the text still matches.
            if (std::toupper(static_cast<unsigned char>(sql[i])) != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    return startsWith("CREATE INDEX") || startsWith("CREATE UNIQUE INDEX");
}

// The schema's statements, split where SQLite sees one end.
std::vector<std::string> SchemaStatements(MainDbSchema schema) {
    std::string_view text = MainDbSchemaText(schema);
    std::vector<std::string> statements;
    std::string current;
    for (char c : text) {
        current += c;
        // A ';' inside a string literal or trigger body does not end a statement, because
        // sqlite3_complete only returns true once the text so far forms a whole statement. Text
        // after the last such ';' is not returned.
        if (c == ';' && sqlite3_complete(current.c_str())) {
            statements.push_back(std::move(current));
            current.clear();
        }
    }
    return statements;
}

// Runs the schema's index statements, or all its other statements, in the
// file's order.
void RunSchemaStatements(sqlite3* db, MainDbSchema schema, bool indexes) {
    for (const std::string& statement : SchemaStatements(schema)) {
        // With indexes true only CREATE INDEX and CREATE UNIQUE INDEX statements run; with false
        // every other statement runs, tables included.
        if (IsIndexStatement(statement) == indexes) {
            ExecuteOrThrow(db, statement);
        }
    }
}

}  // namespace

std::string_view MainDbSchemaText(MainDbSchema schema) {
    // Any value other than V66 yields the version 70 text.
    return schema == MainDbSchema::V66 ? schema_text::kV66 : schema_text::kV70;
}

void CreateMainDbSchema(sqlite3* db, MainDbSchema schema, bool withTimestampMs) {
    // One transaction: a commit per statement would sync the file 70 times.
    ExecuteOrThrow(db, "begin");
    try {
        CreateMainDbTables(db, schema, withTimestampMs);
        CreateMainDbIndexes(db, schema);
    } catch (...) {
        // The rollback's own result is ignored so that the first error is the one rethrown. A
        // failing begin throws before the try and needs no rollback.
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
        throw;
    }
    ExecuteOrThrow(db, "commit");
}

void CreateMainDbTables(sqlite3* db, MainDbSchema schema, bool withTimestampMs) {
    RunSchemaStatements(db, schema, false);
    if (withTimestampMs) {
        // ALTER TABLE ADD COLUMN appends the column to the stored CREATE TABLE text, which is the
        // form the test below expects in sqlite_master.
        ExecuteOrThrow(db, "alter table Messages add column timestamp__ms integer");
    }
}

void CreateMainDbIndexes(sqlite3* db, MainDbSchema schema) {
    RunSchemaStatements(db, schema, true);
}

bool TableHasColumn(sqlite3* db, std::string_view table, std::string_view column) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "select 1 from pragma_table_info(?) where name = ?", -1, &raw, nullptr) !=
        SQLITE_OK) {
        throw std::runtime_error(std::string("main.db column lookup: ") + sqlite3_errmsg(db));
    }
    StatementHandle statement(raw);
    // The lengths are passed explicitly because a string_view need not end in NUL;
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns.
    sqlite3_bind_text(raw, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(raw, 2, column.data(), static_cast<int>(column.size()), SQLITE_TRANSIENT);
    return sqlite3_step(raw) == SQLITE_ROW;
}

}  // namespace testsupport

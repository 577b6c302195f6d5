/*
 * Builds one prepared insert for a table and a column list, then fills it row after row. Int and
 * Text bind the next parameter in column order, numbered through NextIndex. Run checks that every
 * column got a value, steps, resets and returns the new row id. Table and column names are checked
 * to hold only letters, digits and underscores before they are spliced into the SQL text.
 */
#include "InsertStatement.h"

#include <stdexcept>

namespace testsupport {

// Empty names fail too. For example, "Messages" passes, while "my table" and "" throw
// std::invalid_argument.
void RequirePlainIdentifier(std::string_view name) {
    bool plain = !name.empty();
    for (char c : name) {
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    }
    if (!plain) {
        throw std::invalid_argument("not a plain SQL name: " + std::string(name));
    }
}

InsertStatement::InsertStatement(sqlite3* db, std::string_view table, std::span<const std::string_view> columns)
    : m_db(db), m_table(table), m_columns(static_cast<int>(columns.size())) {
    RequirePlainIdentifier(table);
    std::string names;
    std::string marks;
    for (std::string_view column : columns) {
        RequirePlainIdentifier(column);
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += column;
        marks += '?';
    }
    std::string sql = "insert into " + m_table + " (" + names + ") values (" + marks + ")";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        throw std::runtime_error("cannot prepare insert into " + m_table + ": " + sqlite3_errmsg(db));
    }
    m_statement.reset(raw);
}

// Parameters are numbered from 1, so the first call returns 1 and the last allowed call returns
// the column count; one more throws.
int InsertStatement::NextIndex() {
    if (m_bound >= m_columns) {
        throw std::logic_error("more values than columns for " + m_table);
    }
    return ++m_bound;
}

InsertStatement& InsertStatement::Int(std::optional<std::int64_t> value) {
    int index = NextIndex();
    if (value) {
        sqlite3_bind_int64(m_statement.get(), index, *value);
    } else {
        sqlite3_bind_null(m_statement.get(), index);
    }
    return *this;
}

InsertStatement& InsertStatement::Text(const std::optional<std::string>& value) {
    int index = NextIndex();
    if (value) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so `value` need not outlive Run. The
        // explicit size keeps any embedded NUL bytes.
        sqlite3_bind_text(m_statement.get(), index, value->data(), static_cast<int>(value->size()),
                          SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(m_statement.get(), index);
    }
    return *this;
}

std::int64_t InsertStatement::Run() {
    sqlite3_stmt* statement = m_statement.get();
    // A short row clears its bindings and restarts the count, so the statement is ready for a
    // fresh row after the throw.
    if (m_bound != m_columns) {
        sqlite3_clear_bindings(statement);
        m_bound = 0;
        throw std::logic_error("not every column of " + m_table + " got a value");
    }
    // Every column is bound again before the next run, so no stale value can
    // leak into the next row.
    m_bound = 0;
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        std::string message = sqlite3_errmsg(m_db);
        // Reset after a failure as after a success, so a failed insert does not leave the
        // statement mid-step for the next row.
        sqlite3_reset(statement);
        throw std::runtime_error("insert into " + m_table + " failed: " + message);
    }
    sqlite3_reset(statement);
    // Read from the connection, so this is the id of this row as long as nothing else inserted on
    // the same connection in between.
    return sqlite3_last_insert_rowid(m_db);
}

}  // namespace testsupport

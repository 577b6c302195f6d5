/*
 * Runs SQL on the open SQLite connection in two ways: whole scripts through sqlite3_exec,
 * optionally inside an ATTACH/DETACH of a second file, and single statements through prepare, bind
 * and step with rows collected as text. Both paths retry only busy failures, pacing them with a
 * BusyPauses built on m_busyWaitedMs. Both share NoteResult, which updates the connection's busy,
 * damage and write-failure flags after each attempt. Every failed attempt is rolled back before
 * the next one, so a retry starts from the state before the call.
 */
#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>
#include <type_traits>

#include "BusyPauses.h"
#include "DbConnection.h"
#include "DebugTrace.h"
#include "Utf8SqlText.h"

namespace {

// An empty view counts as blank, since all_of over no characters yields true.
bool OnlyBlanksAndSemicolons(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) || c == ';'; });
}

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

int Bind(sqlite3_stmt* statement, int index, const SqlValue& value) {
    return std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                return sqlite3_bind_null(statement, index);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return sqlite3_bind_int64(statement, index, v);
            } else if constexpr (std::is_same_v<T, double>) {
                return sqlite3_bind_double(statement, index, v);
            } else {
                // The remaining alternative is text; SQLITE_TRANSIENT makes SQLite copy it, so the
                // value need not outlive the statement.
                return sqlite3_bind_text(statement, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            }
        },
        value);
}

}  // namespace

int DbConnection::Execute(const std::string& statement, sqlite3_callback callback, void* data,
                          const std::string& cleanup) {
    // An empty attach text skips the attach step, so the script always counts as attached and any
    // cleanup runs after each failed attempt.
    return ExecuteScript({}, statement, callback, data, cleanup);
}

int DbConnection::ExecuteAttached(const std::string& otherPath, const std::string& alias, const std::string& statement,
                                  sqlite3_callback callback, void* data) {
    const std::string detach = "DETACH DATABASE " + alias + ";";
    // DETACH is appended to the script for the success path and also passed as cleanup, so a
    // failing script is detached too.
    return ExecuteScript("attach DATABASE " + QuoteSqlText(otherPath) + " as " + alias + ";",
                         statement + " " + detach, callback, data, detach);
}

int DbConnection::ExecuteScript(const std::string& attach, const std::string& statement, sqlite3_callback callback,
                                void* data, const std::string& cleanup) {
    if (!m_db) {
        DebugTrace("\nExecute ERROR not connected.\n");
        m_lastFailureBusy = false;
        return 1;
    }
    BusyPauses pauses(m_busyWaitedMs);
    for (int attempt = 1;; ++attempt) {
        char* message = nullptr;
        // Without an attach text the result starts as SQLITE_OK, so the main script runs.
        int result = attach.empty() ? SQLITE_OK : sqlite3_exec(m_db, attach.c_str(), nullptr, nullptr, &message);
        const bool attached = result == SQLITE_OK;
        if (attached) {
            result = sqlite3_exec(m_db, statement.c_str(), callback, data, &message);
            NoteResult(result);
        } else {
            // The other file's trouble: busy or not, never this file's.
            m_lastFailureBusy = IsBusyCode(result);
        }
        if (result == SQLITE_OK) {
            m_lastError.clear();
            return result;
        }
        TakeError(message);
        DebugTrace("Attempt %d: %s\n", attempt, m_lastError.c_str());
        // A script stopped inside its own transaction leaves it open; the
        // next attempt must start from the state before the script.
        if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        // Cleanup runs only when the attach succeeded; without one there is nothing to detach.
        if (attached) RunCleanup(cleanup);
        if (!PauseBeforeRetry(IsBusyCode(result), pauses)) {
            // Sticky: once any call ends because its attach failed, the flag stays set.
            m_attachFailureSeen = m_attachFailureSeen || !attached;
            return result;
        }
    }
}

void DbConnection::NoteResult(int code) {
    // Reset on every result, so it describes only the latest call.
    m_lastFailureBusy = IsBusyCode(code);
    m_damageSeen = m_damageSeen || IsDamagedFileCode(code);
    // The extended code tells a failed write from a failed read.
    if (code != SQLITE_OK && !m_writeFailure && m_db) m_writeFailure = WriteFailureOf(sqlite3_extended_errcode(m_db));
}

bool DbConnection::PauseBeforeRetry(bool worthRetrying, BusyPauses& pauses) {
    if (!worthRetrying) return false;
    if (pauses.PauseBeforeRetry()) return true;
    // Reached only for a busy failure whose pauses are used up; other failures return without
    // setting it.
    m_gaveUpOnBusy = true;
    return false;
}

void DbConnection::RunCleanup(const std::string& cleanup) {
    if (cleanup.empty()) return;
    char* message = nullptr;
    if (sqlite3_exec(m_db, cleanup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        DebugTrace("%s\n%s\n", cleanup.c_str(), message ? message : "");
    }
    sqlite3_free(message);
}

int DbConnection::Run(std::string_view statement, std::span<const SqlValue> values, DbRows* rows) {
    if (!m_db) {
        DebugTrace("\nExecute ERROR not connected.\n");
        m_lastFailureBusy = false;
        return 1;
    }
    // Rows already in the caller's vector are kept; only rows this call adds are ever removed.
    const std::size_t rowsBefore = rows ? rows->size() : 0;
    int result = SQLITE_OK;
    BusyPauses pauses(m_busyWaitedMs);
    for (;;) {
        // Drops rows a failed earlier attempt had added, so a retry does not duplicate them.
        if (rows) rows->resize(rowsBefore);
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        result = sqlite3_prepare_v2(m_db, statement.data(), static_cast<int>(statement.size()), &raw, &tail);
        StatementHandle prepared(raw);
        // prepare_v2 reports OK with a null statement when the text holds only blanks or comments.
        if (result == SQLITE_OK && !prepared) result = SQLITE_MISUSE;  // no statement in the text
        // One statement per call, so every value lands where it is meant.
        if (result == SQLITE_OK && tail &&
            !OnlyBlanksAndSemicolons(std::string_view(tail, statement.data() + statement.size() - tail)))
            result = SQLITE_MISUSE;
        // Parameters are numbered from 1, so values[0] fills ?1.
        for (std::size_t i = 0; result == SQLITE_OK && i < values.size(); ++i) {
            result = Bind(prepared.get(), static_cast<int>(i + 1), values[i]);
        }
        while (result == SQLITE_OK) {
            const int step = sqlite3_step(prepared.get());
            if (step == SQLITE_DONE) break;
            if (step != SQLITE_ROW) {
                result = step;
                break;
            }
            if (rows) {
                DbRow& row = rows->emplace_back();
                const int columns = sqlite3_column_count(prepared.get());
                for (int c = 0; c < columns; ++c) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(prepared.get(), c));
                    // A NULL column becomes the empty string, so NULL and empty text look alike to
                    // the caller.
                    row.emplace_back(text ? text : "");
                }
            }
        }
        NoteResult(result);
        if (result == SQLITE_OK) {
            m_lastError.clear();
            return result;
        }
        // Every SQLITE_MISUSE result gets this fixed text, including the empty-text case above.
        m_lastError = result == SQLITE_MISUSE ? "one statement expected" : sqlite3_errmsg(m_db);
        DebugTrace("SQL error: %s\n", m_lastError.c_str());
        // Finalizes the statement before pausing, so none stays prepared during the wait.
        prepared.reset();
        if (!PauseBeforeRetry(IsBusyCode(result), pauses)) break;
    }
    // On final failure the caller's vector is returned to its size before the call.
    if (rows) rows->resize(rowsBefore);
    return result;
}

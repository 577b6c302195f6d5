/*
 * Helpers for timing the store's SQL. OpenStore opens a history through the store and adds the
 * message indexes every open of the store makes. StatementsOf records each query the store runs
 * during a call. RunRaw replays those statements directly on SQLite, reading every column, so a
 * raw baseline does comparable work.
 */
#include "StatementTiming.h"

#include <windows.h>

#include <cstdlib>
#include <ctime>

#include <cstdint>
#include <mutex>
#include <stdexcept>

#include "HistoryConnection.h"
#include "HistoryGenerator.h"
#include "MessageIndexes.h"
#include "QueryRunner.h"
#include "Utf8Conversion.h"
#include "StoreSeams.h"

namespace bench {

void OpenStore(const std::wstring& path) {
    // Clears any TZ override and reloads the C runtime's time-zone state before the store opens.
    _putenv("TZ=");
    _tzset();
    OpenHistoryDb(path, SqliteFolder());
    if (!IsHistoryDbOpen()) throw std::runtime_error("the store did not open the history");
    // As every open of the store leaves the file (a generated history has
    // only the schema's indexes); kept in the cached file.
    for (const wchar_t* statement : MessageIndexStatements) RunQuery(statement, nullptr, nullptr);
}

// Every statement the store runs while `call` runs.
std::vector<std::wstring> StatementsOf(const std::function<void()>& call) {
    // The observer locks, so queries reported from more than one thread are recorded one at a
    // time.
    std::mutex lock;
    std::vector<std::wstring> statements;
    seams::SetQueryObserver([&](const std::wstring& query) {
        std::lock_guard<std::mutex> guard(lock);
        statements.push_back(query);
    });
    call();
    seams::SetQueryObserver(nullptr);
    return statements;
}

// The statements straight on SQLite: prepare, step, read every column.
void RunRaw(sqlite3* db, const std::vector<std::wstring>& statements) {
    // Adding the totals into a volatile keeps the column reads from being optimised away.
    static volatile std::int64_t sink = 0;
    for (const auto& sql : statements) {
        sqlite3_stmt* statement = nullptr;
        // The length is passed in bytes, hence size times sizeof(wchar_t).
        if (sqlite3_prepare16_v2(db, sql.c_str(), static_cast<int>(sql.size() * sizeof(wchar_t)), &statement,
                                 nullptr) != SQLITE_OK)
            throw std::runtime_error("raw prepare failed: " + Utf16ToUtf8(sql));
        std::int64_t total = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                    case SQLITE_INTEGER: total += sqlite3_column_int64(statement, c); break;
                    case SQLITE_FLOAT: total += static_cast<std::int64_t>(sqlite3_column_double(statement, c)); break;
                    case SQLITE_TEXT:
                        // Fetching the text as UTF-16 does the conversion a UTF-16 reader pays,
                        // before its byte length is counted.
                        sqlite3_column_text16(statement, c);
                        total += sqlite3_column_bytes16(statement, c);
                        break;
                    default: break;
                }
            }
        }
        sqlite3_finalize(statement);
        sink = sink + total;
    }
}

}  // namespace bench

/*
 * Wraps one SQLite connection to a file path. Connect opens it, trying again with BusyPauses while
 * another program holds the file without sharing or SQLite cannot open it. Select builds a
 * statement from columns, tables and conditions and retries it only on busy codes. Each Get helper
 * opens the connection, reads the first cell of the first row and closes it again. m_lastError
 * keeps the latest failure text, and m_busyWaitedMs is handed to every BusyPauses the connection
 * makes.
 */
#include "DbConnection.h"

#include <windows.h>

#include <charconv>
#include <limits>

#include "BusyPauses.h"
#include "DebugTrace.h"
#include "OleDate.h"
#include "UniqueHandle.h"
#include "Utf8SqlText.h"
#include "Utf8Text.h"

namespace {

// Skips leading spaces and tabs and one '+', which from_chars does not accept, then reads as much
// number as it can. For example, " +2.5x" gives 2.5, while text that starts with no number gives
// 0.
double LeadingReal(const std::string& text) {
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    if (begin < end && *begin == '+') ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    return result.ec == std::errc() ? value : 0.0;
}

// Any path whose attributes can be read counts, directories included.
bool FileExists(const std::string& utf8Path) {
    return GetFileAttributesW(DecodeUtf8(utf8Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Whether another program holds the file open without sharing it. SQLite's
// own open then tries again for more than a second before it fails, in
// every attempt of the retry loop: the whole bound would pass many times
// over before anyone hears of it.
bool HeldWithoutSharing(const std::string& utf8Path) {
    // All share modes are asked for, so the open fails with a sharing violation only when the
    // holder itself allowed no sharing.
    const UniqueHandle file(CreateFileW(DecodeUtf8(utf8Path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    // Any other failure, a missing file among them, answers false and leaves the verdict to
    // SQLite's own open.
    return !file && GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

DbConnection::DbConnection(std::string path) : m_path(std::move(path)) {}

DbConnection::~DbConnection() { Close(); }

HRESULT DbConnection::Connect(int openFlags) {
    // Connecting again first closes the open handle, so a connection holds at most one handle.
    if (m_connected) Close();
    BusyPauses pauses(m_busyWaitedMs);
    for (;;) {
        if (HeldWithoutSharing(m_path)) {
            m_lastError = "the file is in use by another program";
            DebugTrace("\nERROR TO TRY CONNECT : %s is held without sharing\n", m_path.c_str());
            // A held file always counts as worth waiting for; the loop ends once the pause bound
            // is used up.
            if (!PauseBeforeRetry(true, pauses)) break;
            continue;
        }
        sqlite3* db = nullptr;
        // SQLite may hand back a handle even when the open fails. That handle supplies the error
        // text on the next lines and is then closed.
        const int code = sqlite3_open_v2(m_path.c_str(), &db, openFlags, nullptr);
        if (code == SQLITE_OK) {
            sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
            m_db = db;
            m_connected = true;
            m_lastError.clear();
            return S_OK;
        }
        m_lastError = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        // Waiting cannot create a missing file, so this case ends at once without a pause.
        if (code == SQLITE_CANTOPEN && !FileExists(m_path)) {
            DebugTrace("Cannot open %s: no such file\n", m_path.c_str());
            break;
        }
        DebugTrace("\nERROR TO TRY CONNECT : %d\n", code);
        // Only a file that exists but cannot be opened counts as busy; for any other code,
        // PauseBeforeRetry decides whether to try again.
        if (!PauseBeforeRetry(code == SQLITE_CANTOPEN, pauses)) break;
    }
    m_connected = false;
    return E_FAIL;
}

int DbConnection::Close() {
    if (m_db) {
        // close_v2 lets SQLite finish closing once any statements still open on the handle are
        // done, so the handle is dropped here either way.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_connected = false;
    // Always 0, so calling Close on a connection that is already closed does no harm.
    return 0;
}

int DbConnection::Select(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                         const std::vector<std::string>& conditions, DbRows& rows, bool connectAndClose) {
    // If this connect fails, m_db stays null and the check below answers 1.
    if (connectAndClose) Connect(kOpenReadOnly);
    if (!m_db) {
        DebugTrace("\nExecute ERROR not connected.\n");
        // A missing connection is not marked as busy, so a caller will not count it as a lock held
        // by another program.
        m_lastFailureBusy = false;
        return 1;
    }
    // Each call replaces the query's parts, so no part of an earlier query carries over.
    m_query.Set(columns, tables, conditions);
    std::string statement;
    m_query.Build(statement);

    // A failed attempt may have delivered some rows; each attempt starts
    // from what the caller handed in, so no row is collected twice.
    const std::size_t rowsBefore = rows.size();
    int result = 1;
    BusyPauses pauses(m_busyWaitedMs);
    for (;;) {
        rows.resize(rowsBefore);
        char* message = nullptr;
        // RowsCollector appends each row that SQLite delivers to rows.
        const int code = sqlite3_exec(m_db, statement.c_str(), RowsCollector, &rows, &message);
        NoteResult(code);
        if (code == SQLITE_OK) {
            m_lastError.clear();
            result = 0;
            break;
        }
        TakeError(message);
        // Only a lock held by the messenger passes with time; a missing
        // column or table fails the same way on every attempt.
        if (!PauseBeforeRetry(IsBusyCode(code), pauses)) {
            // On giving up, the caller's rows are restored exactly as they were handed in; Select
            // answers 0 on success and 1 on failure.
            rows.resize(rowsBefore);
            DebugTrace("SQL error: %s\n", m_lastError.c_str());
            break;
        }
    }
    if (connectAndClose) Close();
    return result;
}

HRESULT DbConnection::GetText(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                              const std::vector<std::string>& conditions, std::string* text) {
    if (!text) return E_POINTER;
    DbRows rows;
    // The result of Select is not looked at, so a failed read gives the empty text and GetText
    // still returns S_OK.
    Select(columns, tables, conditions, rows, true);
    *text = !rows.empty() && !rows.front().empty() ? rows.front().front() : std::string();
    return S_OK;
}

HRESULT DbConnection::GetString(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                                const std::vector<std::string>& conditions, BSTR* text) {
    if (!text) return E_POINTER;
    std::string utf8;
    GetText(columns, tables, conditions, &utf8);
    const std::wstring wide = DecodeUtf8(utf8);
    *text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    // A null BSTR here means the allocation failed; empty text still yields a valid empty string.
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT DbConnection::GetLong(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                              const std::vector<std::string>& conditions, long lowest, long highest, long* value) {
    if (!value) return E_POINTER;
    std::string text;
    GetText(columns, tables, conditions, &text);
    const std::int64_t number = LeadingInteger(text);
    *value = number >= lowest && number <= highest ? static_cast<long>(number) : 0;
    return S_OK;
}

HRESULT DbConnection::GetDouble(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                                const std::vector<std::string>& conditions, double* value) {
    if (!value) return E_POINTER;
    std::string text;
    GetText(columns, tables, conditions, &text);
    *value = LeadingReal(text);
    return S_OK;
}

HRESULT DbConnection::GetDate(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                              const std::vector<std::string>& conditions, DATE* value) {
    if (!value) return E_POINTER;
    long seconds = 0;
    // The full long range keeps every number that fits in a long; a larger one reads as 0 seconds.
    GetLong(columns, tables, conditions, std::numeric_limits<long>::min(), std::numeric_limits<long>::max(),
            &seconds);
    *value = UnixTimeToDate(seconds);
    return S_OK;
}

void DbConnection::TakeError(char*& message) {
    // SQLite's own message from the statement comes first; without one, the connection's latest
    // error is used, or the empty text when there is no connection.
    m_lastError = message ? message : (m_db ? sqlite3_errmsg(m_db) : "");
    sqlite3_free(message);
    // The pointer is cleared so that the caller can never free the same message twice.
    message = nullptr;
}

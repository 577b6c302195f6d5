/*
 * Runs a SQL script on the open history connection under the database lock, trying up to
 * kScriptAttempts times. The script is converted to UTF-8 and its ASCII letters are lowered, so
 * the attach check below matches any case. After each failed attempt the SQLite message goes to
 * the debugger, the thread pauses, and the connection is closed and reopened. A busy attempt first
 * detaches skypedb when the script attached it. The last result code is returned, or SQLITE_MISUSE
 * when no connection is there.
 */
#include "ScriptExecutor.h"

#include "DbCriticalSection.h"
#include "HistoryConnection.h"
#include "Seams.h"
#include "StoreSeams.h"
#include "Trace.h"
#include "Utf8Conversion.h"

namespace {

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A script that attaches the messenger's file as skypedb is detached again
// before a retry.
std::string CleanupStatement(const std::string& script) {
    // Example: "attach database 'x' as skypedb" has "database " at 7, before " as skypedb", so the
    // detach is chosen; with the two in the other order there is no cleanup.
    const size_t attach = script.find("database ");
    const size_t alias = script.find(" as skypedb");
    if (attach != std::string::npos && alias != std::string::npos && attach < alias)
        return "detach database skypedb";
    return {};
}

void WriteDebugLine(const std::string& text) { seams::WriteDebugOutput(Utf8ToUtf16(text + "\r\n")); }

// Writes the SQLite error message (if any) as one debugger line and frees it.
void ReportAndFree(const SqliteFunctions& sqlite, char*& message) {
    WriteDebugLine(message ? message : "");
    if (message) sqlite.free(message);
    message = nullptr;
}

// The path and folder are copied before the close, so the reopen uses the values the connection
// had.
void Reopen(HistoryConnection& db) {
    const std::wstring path = db.databasePath;
    const std::wstring folder = db.libraryFolder;
    CloseHistoryDb();
    OpenHistoryDb(path, folder);
}

}  // namespace

int ExecuteScript(const std::wstring& script) {
    DbLock lock;
    HistoryConnection& db = TheHistoryConnection();
    if (!db.connection) {
        PluginTraceW(L"ExecuteScript: no history database open");
        return SQLITE_MISUSE;
    }
    const std::string text = LowerAscii(Utf16ToUtf8(script));
    const std::string cleanup = CleanupStatement(text);

    int result = SQLITE_OK;
    // Every failed attempt, busy or not, ends in a pause and a reopen, the last one too; a reopen
    // that left no connection is caught at the top of the next attempt.
    for (int attempt = 0; attempt < kScriptAttempts; ++attempt) {
        // The previous reopen failed: there is nothing left to run on.
        if (!db.connection) {
            PluginTraceW(L"ExecuteScript: the history database did not reopen");
            return SQLITE_MISUSE;
        }
        char* message = nullptr;
        result = db.functions.exec(db.connection, text.c_str(), nullptr, nullptr, &message);
        if (result == SQLITE_OK) {
            if (message) db.functions.free(message);
            return SQLITE_OK;
        }
        if (result == SQLITE_BUSY) {
            ReportAndFree(db.functions, message);
            seams::RetryPause(1000);
            WriteDebugLine(" Attempt " + std::to_string(attempt) + " :\r\n");
            if (!cleanup.empty()) {
                WriteDebugLine(cleanup);
                char* cleanupMessage = nullptr;
                if (db.functions.exec(db.connection, cleanup.c_str(), nullptr, nullptr, &cleanupMessage) !=
                    SQLITE_OK) {
                    ReportAndFree(db.functions, cleanupMessage);
                    seams::RetryPause(1000);
                }
            }
        }
        ReportAndFree(db.functions, message);
        seams::RetryPause(1000);
        Reopen(db);
    }
    return result;
}

/*
 * Builds the trace lines and user notices for history database writes that failed.
 * TellHistoryNotWritable reports a mirror failure using the reason text for its failure kind.
 * TellDeletionNotWritten reports a rolled-back delete: it uses read-only wording when the file is
 * open query-only, and otherwise a reason from WriteFailureReason. CurrentHistoryFile reads the
 * connection's path and query-only flag together under DbLock.
 */
#include "HistoryWriteNotice.h"

#include <sqlite3.h>

#include "DbCriticalSection.h"
#include "HistoryConnection.h"
#include "HistoryNotices.h"
#include "SqliteWriteFailure.h"
#include "StorePaths.h"
#include "Trace.h"

void TellHistoryNotWritable(history_damage_signal::WriteFailure failure) {
    const std::wstring path = GetDbPath();
    const std::wstring reason = history_damage_signal::ReasonText(failure);
    PluginTraceW(L"History database \"%ls\" cannot be written: %ls", path.c_str(), reason.c_str());
    TellUserAboutHistory({L"The history database " + path + L" cannot be written: " + reason +
                              L".\n\nNew messages are not lost: Kelvarin keeps trying, and copies them into it "
                              L"by itself as soon as it can be written again.",
                          false, false, true});
}

std::wstring WriteFailureReason(int code) {
    // Codes that WriteFailureOf recognises take their specific reason text, and only the rest fall
    // through to the generic checks below.
    if (const auto failure = WriteFailureOf(code)) return history_damage_signal::ReasonText(*failure);
    // SQLite extended result codes keep the primary code in the low byte, so SQLITE_BUSY_SNAPSHOT
    // (517) masks to 5, SQLITE_BUSY, and reads as in use.
    const int primary = code & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return history_damage_signal::kInUseReason;
    return L"it answered with error " + std::to_wstring(code);
}

OpenHistoryFile CurrentHistoryFile() {
    DbLock lock;
    const HistoryConnection& db = TheHistoryConnection();
    // While no database is open the connection holds an empty path, so the stored path from
    // GetDbPath is shown instead.
    return {db.databasePath.empty() ? GetDbPath() : db.databasePath, db.queryOnly};
}

void TellDeletionNotWritten(int code) {
    // The DbLock taken inside CurrentHistoryFile is released when it returns, so the trace and
    // notice below run without it.
    const auto [path, queryOnly] = CurrentHistoryFile();
    PluginTraceW(L"Delete in history database \"%ls\" not written (code %d): rolled back, nothing deleted",
                 path.c_str(), code);
    const std::wstring text =
        queryOnly ? L"The history database " + path +
                        L" is open read-only because a newer Kelvarin made it: nothing can be deleted while it is "
                        L"open read-only."
                  : L"The history database " + path + L" cannot be written: " + WriteFailureReason(code) +
                        L".\n\nNothing was deleted.";
    TellUserAboutHistory({text});
}

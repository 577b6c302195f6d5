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

namespace {

// Read after "cannot be written: ".
std::wstring DeletionFailureReason(int code) {
    if (const auto failure = WriteFailureOf(code)) return history_damage_signal::ReasonText(*failure);
    const int primary = code & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return history_damage_signal::kInUseReason;
    return L"it answered with error " + std::to_wstring(code);
}

}  // namespace

void TellDeletionNotWritten(int code) {
    std::wstring path;
    bool queryOnly = false;
    {
        DbLock lock;
        const HistoryConnection& db = TheHistoryConnection();
        path = db.databasePath.empty() ? GetDbPath() : db.databasePath;
        queryOnly = db.queryOnly;
    }
    PluginTraceW(L"Delete in history database \"%ls\" not written (code %d): rolled back, nothing deleted",
                 path.c_str(), code);
    const std::wstring text =
        queryOnly ? L"The history database " + path +
                        L" is open read-only because a newer Kelvarin made it: nothing can be deleted while it is "
                        L"open read-only."
                  : L"The history database " + path + L" cannot be written: " + DeletionFailureReason(code) +
                        L".\n\nNothing was deleted.";
    TellUserAboutHistory({text});
}

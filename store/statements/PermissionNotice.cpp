#include "PermissionNotice.h"

#include <sqlite3.h>

#include "DbCriticalSection.h"
#include "HistoryConnection.h"
#include "HistoryDamageSignal.h"
#include "HistoryFileCheck.h"
#include "HistoryNotices.h"
#include "SqliteWriteFailure.h"
#include "StorePaths.h"
#include "Trace.h"

namespace {

// Read after "cannot be written: ".
std::wstring FailureReason(int code) {
    if (const auto failure = WriteFailureOf(code)) return history_damage_signal::ReasonText(*failure);
    const int primary = code & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return history_damage_signal::kInUseReason;
    return L"it answered with error " + std::to_wstring(code);
}

}  // namespace

void TellPermissionNotWritten(int code, const std::wstring& outcome) {
    if (IsDamageCode(code)) return;
    std::wstring path;
    bool queryOnly = false;
    {
        DbLock lock;
        const HistoryConnection& db = TheHistoryConnection();
        path = db.databasePath.empty() ? GetDbPath() : db.databasePath;
        queryOnly = db.queryOnly;
    }
    PluginTraceW(L"History permission not written to \"%ls\" (code %d): rolled back", path.c_str(), code);
    const std::wstring why =
        queryOnly ? L" is open read-only because a newer Kelvarin made it: no choice can be saved while it is open "
                    L"read-only."
                  : L" cannot be written: " + FailureReason(code) + L".";
    TellUserAboutHistory({L"The history database " + path + why + L"\n\n" + outcome});
}

std::wstring PermissionUnchanged(const std::wstring& shownName, bool stillKept) {
    return stillKept ? L"Kelvarin still keeps the history of " + shownName + L"."
                     : L"Kelvarin still does not keep the history of " + shownName + L".";
}

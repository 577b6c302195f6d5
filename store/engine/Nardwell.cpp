#include "Nardwell.h"

#include <windows.h>

#include "ConversationDisplayNames.h"
#include "DbCriticalSection.h"
#include "HistoryConnection.h"
#include "HistoryFileCheck.h"
#include "HistoryNotices.h"
#include "HistorySetAside.h"
#include "SchemaUpgrade.h"
#include "SkypeConversations.h"
#include "StorePaths.h"
#include "Trace.h"

namespace {

void OpenReadOnly(const std::wstring& dbPath, const std::wstring& folder, const HistoryFileVerdict& verdict) {
    {
        DbLock lock;
        TheHistoryConnection().queryOnly = true;
    }
    OpenHistoryDb(dbPath, folder);
    if (!IsHistoryDbOpen()) return;
    TellUserAboutHistory({L"The history database " + dbPath + L" was made by a newer Kelvarin (history version " +
                              std::to_wstring(verdict.version) +
                              L"). It is opened read-only: you can browse it, but nothing is written into it, "
                              L"and new messages are not kept until the newer Kelvarin runs again.",
                          false});
}

void OpenAndUpgrade(const std::wstring& dbPath, const std::wstring& folder, const HistoryFileVerdict& verdict) {
    OpenHistoryDb(dbPath, folder);
    if (IsHistoryDbOpen()) {
        UpgradeHistoryDb(folder);
        EnsureMessageIndexes(folder);
        return;
    }
    const std::wstring reason = verdict.reason.empty() ? L"SQLite could not open it" : verdict.reason;
    TellUserAboutHistory(
        {L"Init DB function failed.\n\nThe history database " + dbPath + L" could not be opened: " + reason + L".",
         false});
}

// Opens the store on the file at dbPath after a look at it that costs a few
// pages: a damaged file is set aside and a fresh history made in its place,
// one from a newer Kelvarin is only read.
void OpenCheckedHistory(const std::wstring& dbPath, const std::wstring& folder) {
    {
        DbLock lock;
        if (TheHistoryConnection().connection) return;  // open already
        TheHistoryConnection().queryOnly = false;
    }
    const HistoryFileVerdict verdict = CheckHistoryFileWithStoreLibrary(dbPath, HistoryCheckDepth::Quick);
    if (verdict.Damaged()) {
        SetAsideDamagedHistory(dbPath, folder, verdict.reason);
        return;
    }
    if (verdict.problem == HistoryFileProblem::Newer) {
        OpenReadOnly(dbPath, folder, verdict);
        return;
    }
    OpenAndUpgrade(dbPath, folder, verdict);
}

}  // namespace

void LoadNardwell(ISkype* account) {
    // The adapter owns the reference from here on, whatever happens below.
    SkypeConversations conversations(account);
    LoadNardwellWithConversations(account ? &conversations : nullptr);
}

void LoadNardwellWithConversations(MessengerConversations* account) {
    TracePoint("LoadNardwell", 140);
    const std::wstring dbPath = GetDbPath();
    PluginTraceW(L"Database path: %ls", dbPath.c_str());
    OpenCheckedHistory(dbPath, GetSqliteFolder());
    RefreshConversationDisplayNames(account);
}

void UnLoadNardwell() {
    TracePoint("UnLoadNardwell", 169);
    CloseHistoryDb();
}

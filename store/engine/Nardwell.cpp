#include "Nardwell.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <optional>

#include "ConversationDisplayNames.h"
#include "DbCriticalSection.h"
#include "HistoryConnection.h"
#include "HistoryFileCheck.h"
#include "HistoryNotices.h"
#include "HistoryRefillSignal.h"
#include "HistorySalvageHold.h"
#include "HistorySetAside.h"
#include "SalvageThread.h"
#include "SchemaUpgrade.h"
#include "SkypeConversations.h"
#include "StorePaths.h"
#include "StoreSeams.h"
#include "Trace.h"

namespace {

// The store could not open its file (another program holds it, or it could
// not be opened at all) and tries again on RetryPendingHistoryOpen; the user
// was told once. Written only under StoreOpenLock.
std::atomic<bool> g_openPending{false};

// Held across each load, unload and retried open as a whole, so a retry on
// the watch thread can neither open the file after an unload (a sign-out)
// nor open the file a move has left. Taken before DbCriticalSection, never
// while holding it; the messenger account is called only once it is left,
// and what the user is told waits until then (HeldHistoryNotices).
class StoreOpenLock {
public:
    StoreOpenLock() {
        if (Mutex().try_lock()) return;
        seams::ObserveLockWait();
        Mutex().lock();
    }
    ~StoreOpenLock() { Mutex().unlock(); }
    StoreOpenLock(const StoreOpenLock&) = delete;
    StoreOpenLock& operator=(const StoreOpenLock&) = delete;

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
};

// Opens the history at dbPath and takes over what the end of the process cut
// short. A set-aside cut short before the fresh history noted its take-over
// has the mirror held from the open until it is noted: the mirror would copy
// what the user excluded or deleted before the damage.
bool OpenAndFinishCutShort(const std::wstring& dbPath, const std::wstring& folder) {
    std::optional<history_salvage_hold::Hold> held;
    if (HasSetAsidesCutShort(dbPath)) held.emplace();
    if (!OpenUpgradedHistoryDb(dbPath, folder)) return false;
    FinishCutShortSalvages();
    return true;
}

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

void TellOpenFailed(const std::wstring& dbPath, const HistoryFileVerdict& verdict, bool triedAgain) {
    const std::wstring reason = verdict.reason.empty() ? L"SQLite could not open it" : verdict.reason;
    TellUserAboutHistory(
        {L"Init DB function failed.\n\nThe history database " + dbPath + L" could not be opened: " + reason + L".",
         false, triedAgain});
}

// Opens the store on the file at dbPath after a look at it that costs a few
// pages: a damaged file is set aside and a fresh history made in its place,
// one from a newer Kelvarin is only read, one another program holds locked
// (past a wait of a few seconds) is opened later, without the splash.
void OpenCheckedHistory(const std::wstring& dbPath, const std::wstring& folder) {
    g_openPending = false;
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
    if (verdict.problem == HistoryFileProblem::InUse) {
        g_openPending = true;
        TellUserAboutHistory({L"The history database " + dbPath +
                                  L" is in use by another program. Kelvarin opens it as soon as it is free.",
                              false, true});
        return;
    }
    if (OpenAndFinishCutShort(dbPath, folder)) return;
    // A folder of that name, no access, no space: tried again, told once.
    if (verdict.problem != HistoryFileProblem::NoLibrary) g_openPending = true;
    TellOpenFailed(dbPath, verdict, g_openPending);
}

}  // namespace

void LoadNardwell(ISkype* account) {
    // The adapter owns the reference from here on, whatever happens below.
    SkypeConversations conversations(account);
    LoadNardwellWithConversations(account ? &conversations : nullptr);
}

void LoadNardwellWithConversations(MessengerConversations* account) {
    TracePoint("LoadNardwell", 140);
    {
        HeldHistoryNotices told;
        const StoreOpenLock lock;
        const std::wstring dbPath = GetDbPath();
        PluginTraceW(L"Database path: %ls", dbPath.c_str());
        OpenCheckedHistory(dbPath, GetSqliteFolder());
    }
    RefreshConversationDisplayNames(account);
}

void UnLoadNardwell() {
    TracePoint("UnLoadNardwell", 169);
    // A salvage under way stops where it can (its note stays in the history
    // for the next open): no thread of the store outlives its shutdown.
    EndSalvageThreads();
    const StoreOpenLock lock;
    g_openPending = false;
    CloseHistoryDb();
}

bool IsHistoryOpenPending() { return g_openPending; }

bool RetryPendingHistoryOpen() {
    HeldHistoryNotices told;
    const StoreOpenLock lock;
    if (!g_openPending) return false;
    const std::wstring dbPath = GetDbPath();
    const std::wstring folder = GetSqliteFolder();
    const HistoryFileVerdict verdict = CheckHistoryFileWithStoreLibrary(dbPath, HistoryCheckDepth::Quick, 0);
    if (verdict.problem == HistoryFileProblem::InUse || verdict.problem == HistoryFileProblem::Unreadable) return false;
    g_openPending = false;
    if (verdict.Damaged()) return SetAsideDamagedHistory(dbPath, folder, verdict.reason);
    if (verdict.problem == HistoryFileProblem::Newer) {
        OpenReadOnly(dbPath, folder, verdict);
        return IsHistoryDbOpen();
    }
    if (OpenAndFinishCutShort(dbPath, folder)) {
        PluginTraceW(L"History database \"%ls\" opened once it was free", dbPath.c_str());
        // The mirror could not copy meanwhile (or the file is new): at once.
        history_refill_signal::Raise();
        return true;
    }
    g_openPending = true;
    return false;
}

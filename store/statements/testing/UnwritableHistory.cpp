/*
 * Lets the store hold the history file open while it cannot write to it, for as long as an
 * UnwritableHistory lives. For NewerVersion it writes a schema version above the store's own into
 * the info table and has the store load that file. For the other cases it installs a FailingWrites
 * layer before the store reopens the file. The destructor undoes these steps in reverse order and
 * leaves the store with the file open again.
 */
#include "UnwritableHistory.h"

#include "DbCriticalSection.h"
#include "EngineTestSupport.h"
#include "HistoryConnection.h"
#include "Nardwell.h"
#include "SchemaUpgrade.h"
#include "StorePaths.h"

namespace statementstest {

namespace {

// One above kHistorySchemaVersion, so the stored version is newer than the schema the store
// writes.
const std::wstring kNewerVersion = std::to_wstring(kHistorySchemaVersion + 1);

testsupport::FailingWrites::Trouble TroubleOf(Unwritable how) {
    using Trouble = testsupport::FailingWrites::Trouble;
    switch (how) {
        case Unwritable::DiskFull: return Trouble::DiskFull;
        case Unwritable::ReadOnly: return Trouble::ReadOnly;
        // The default case covers NoJournal; NewerVersion never gets here because the constructor
        // returns before calling TroubleOf.
        default: return Trouble::NoJournal;
    }
}

}  // namespace

UnwritableHistory::UnwritableHistory(const OpenedHistory& history, Unwritable how) : m_history(history), m_how(how) {
    // The store's connection must be closed before the file is changed or the failing layer is put
    // in place.
    CloseHistoryDb();
    if (how == Unwritable::NewerVersion) {
        // This insert goes through OpenedHistory's own connection, because the store's connection
        // is closed at this point.
        m_history.Execute(L"insert into info (dbversion) values (" + kNewerVersion + L")");
        SetDbPath(m_history.Path());
        CheckSqliteLibrary(enginetest::BinFolder());
        LoadNardwellWithConversations(nullptr);
        return;
    }
    // Only connections opened from now on go through the failing layer.
    m_failing = std::make_unique<testsupport::FailingWrites>("tovralin.db", TroubleOf(how));
    // Opened after m_failing exists, so this new connection is the one whose writes fail.
    OpenHistoryDb(m_history.Path(), enginetest::BinFolder());
}

UnwritableHistory::~UnwritableHistory() {
    if (m_how == Unwritable::NewerVersion) {
        UnLoadNardwell();
        // The version row is removed only after the store has unloaded, so no store connection
        // still sees it.
        m_history.Execute(L"delete from info where dbversion = " + kNewerVersion);
        // The store's own open would find the file writable again.
        DbLock lock;
        // The flag is cleared while DbLock is held, because the connection is shared.
        TheHistoryConnection().queryOnly = false;
    } else {
        CloseHistoryDb();
        // The store's connection is closed first, so no open connection is left going through the
        // failing layer when that layer is destroyed.
        m_failing.reset();
    }
    // Both paths end with the store reopening the plain file.
    OpenHistoryDb(m_history.Path(), enginetest::BinFolder());
}

}  // namespace statementstest

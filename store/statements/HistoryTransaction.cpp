#include "HistoryTransaction.h"

#include <sqlite3.h>

#include <utility>

#include "DbCriticalSection.h"
#include "HistoryConnection.h"
#include "QueryRunner.h"
#include "Trace.h"

namespace {

// Touched only while holding DbCriticalSection.
struct TransactionState {
    int depth = 0;
    bool began = false;  // "begin;" ran: "commit;" belongs to us
    bool doomed = false;  // a level ended without its work: roll all back
};

TransactionState& State() {
    static TransactionState state;
    return state;
}

}  // namespace

void BeginTransaction() {
    // Held until the matching CommitTransaction.
    LockDbCriticalSection();
    TransactionState& state = State();
    if (state.depth++ == 0) state.began = IsHistoryDbOpen() && RunQuery(L"begin;", nullptr, nullptr) == 0;
}

namespace {

// Ends one level; the outermost one commits, or rolls back when the
// transaction is doomed or the commit fails.
int EndLevel(bool keepWork) {
    // Waits while another thread holds its transaction; then a depth above
    // zero can only be this thread's own.
    DbLock lock;
    TransactionState& state = State();
    if (state.depth == 0) {
        PluginTraceW(L"Transaction end without an open transaction");
        return SQLITE_MISUSE;
    }
    if (!keepWork) state.doomed = true;
    int result = 0;
    if (--state.depth == 0) {
        const bool began = std::exchange(state.began, false);
        const bool doomed = std::exchange(state.doomed, false);
        if (doomed) {
            if (began) RunQuery(L"rollback;", nullptr, nullptr);
            if (keepWork) result = SQLITE_ABORT;
        } else if (began) {
            result = RunQuery(L"commit;", nullptr, nullptr);
            if (result != 0) {
                PluginTraceW(L"Commit failed with %d; the transaction is rolled back", result);
                RunQuery(L"rollback;", nullptr, nullptr);
            }
        }
    }
    DbCriticalSection().unlock();
    return result;
}

}  // namespace

int CommitTransaction() { return EndLevel(true); }

int RollbackTransaction() { return EndLevel(false); }

int TransactionDepth() {
    DbLock lock;
    return State().depth;
}

#include "HistoryTransaction.h"

#include <sqlite3.h>

#include "DbCriticalSection.h"
#include "HistoryConnection.h"
#include "QueryRunner.h"
#include "Trace.h"

namespace {

// Touched only while holding DbCriticalSection.
struct TransactionState {
    int depth = 0;
    bool began = false;  // "begin;" ran: "commit;" belongs to us
};

TransactionState& State() {
    static TransactionState state;
    return state;
}

}  // namespace

void BeginTransaction() {
    // Held until the matching CommitTransaction.
    DbCriticalSection().lock();
    TransactionState& state = State();
    if (state.depth++ == 0) state.began = IsHistoryDbOpen() && RunQuery(L"begin;", nullptr, nullptr) == 0;
}

int CommitTransaction() {
    // Waits while another thread holds its transaction; then a depth above
    // zero can only be this thread's own.
    DbLock lock;
    TransactionState& state = State();
    if (state.depth == 0) {
        PluginTraceW(L"CommitTransaction without an open transaction");
        return SQLITE_MISUSE;
    }
    int result = 0;
    if (--state.depth == 0 && state.began) {
        state.began = false;
        result = RunQuery(L"commit;", nullptr, nullptr);
        if (result != 0) {
            PluginTraceW(L"Commit failed with %d; the transaction is rolled back", result);
            RunQuery(L"rollback;", nullptr, nullptr);
        }
    }
    DbCriticalSection().unlock();
    return result;
}

int TransactionDepth() {
    DbLock lock;
    return State().depth;
}

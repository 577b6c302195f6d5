#pragma once
#include <exception>

// The one transaction of the history connection, shared by every caller.
// Transactions nest: only the outermost begin runs "begin;" and only the
// outermost commit runs "commit;", so a store function that brackets its
// own statements never commits a caller's open transaction early. The
// thread that opens a transaction holds DbCriticalSection until it commits,
// so no other thread's statement lands inside it (they wait instead).

// Opens a transaction, or one more level of the open one. Each call must be
// matched by CommitTransaction on the same thread.
void BeginTransaction();

// Ends one level; at the outermost level runs "commit;" and returns its
// code, rolling back when the commit fails so the connection is never left
// inside a transaction nobody will end. Inner levels return 0. Without an
// open transaction nothing runs and the result is 21 (SQLITE_MISUSE).
int CommitTransaction();

// Ends one level without its work: the whole transaction is rolled back
// when its outermost level ends, and a CommitTransaction of an outer level
// then returns SQLITE_ABORT (4). Without an open transaction nothing runs
// and the result is 21 (SQLITE_MISUSE).
int RollbackTransaction();

// Levels of the open transaction (0: none). Meaningful only to the thread
// that holds the transaction.
int TransactionDepth();

// BeginTransaction for the object's life. The destructor commits unless
// Commit or Rollback was called; when it runs because an exception unwinds
// the scope, it rolls back instead, so partial work is never committed.
class HistoryTransaction {
public:
    HistoryTransaction() : m_unwinding(std::uncaught_exceptions()) { BeginTransaction(); }
    ~HistoryTransaction() {
        if (!m_open) return;
        if (std::uncaught_exceptions() > m_unwinding) {
            RollbackTransaction();
        } else {
            CommitTransaction();
        }
    }
    HistoryTransaction(const HistoryTransaction&) = delete;
    HistoryTransaction& operator=(const HistoryTransaction&) = delete;

    int Commit() {
        m_open = false;
        return CommitTransaction();
    }
    // Ends this level without its work (RollbackTransaction).
    int Rollback() {
        m_open = false;
        return RollbackTransaction();
    }

private:
    bool m_open = true;
    int m_unwinding;  // exceptions already in flight when the scope began
};

#pragma once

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

// Levels of the open transaction (0: none). Meaningful only to the thread
// that holds the transaction.
int TransactionDepth();

// BeginTransaction for the object's life; the destructor commits unless
// Commit was called.
class HistoryTransaction {
public:
    HistoryTransaction() { BeginTransaction(); }
    ~HistoryTransaction() {
        if (m_open) CommitTransaction();
    }
    HistoryTransaction(const HistoryTransaction&) = delete;
    HistoryTransaction& operator=(const HistoryTransaction&) = delete;

    int Commit() {
        m_open = false;
        return CommitTransaction();
    }

private:
    bool m_open = true;
};

#pragma once
#include "SqliteWriteFailure.h"

// The pauses between two attempts on a database another connection holds
// locked. The messenger writes main.db all the time, so a busy database is
// the normal case: the first pause of a statement is short and each one
// doubles up to a ceiling. Their sum is bounded for a whole connection, not
// per statement: the server waits holding its own locks, and a file that
// stayed locked for the whole bound will not be free for the next statement
// either, so once the bound is spent every later statement of the same
// connection gives up at once. Every pause goes through seams::RetryPause.
class BusyPauses {
public:
    static constexpr unsigned kFirstMs = 5;
    static constexpr unsigned kLongestMs = 250;
    static constexpr unsigned kTotalMs = 3000;

    // spentMs: the pauses this connection took already; grows with each.
    explicit BusyPauses(unsigned& spentMs) : m_total(spentMs) {}
    BusyPauses(const BusyPauses&) = delete;
    BusyPauses& operator=(const BusyPauses&) = delete;

    // Pauses and returns true while the bound allows another attempt;
    // returns false at once when it is spent.
    bool PauseBeforeRetry();

private:
    unsigned m_next = kFirstMs;
    unsigned& m_total;
};

// Whether an SQLite result code (primary or extended) means that another
// connection holds the database: the only failure that waiting can mend.
bool IsBusyCode(int code);

// Whether a result code says the file is damaged or no database at all:
// waiting mends nothing, and nothing may be written into it.
bool IsDamagedFileCode(int code);

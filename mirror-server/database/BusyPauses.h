#pragma once
// The pauses between two attempts on a database another connection holds
// locked. The messenger writes main.db all the time, so a busy database is
// the normal case: the first pause is short and each one doubles up to a
// ceiling, until their sum reaches a bound. Every pause goes through
// seams::RetryPause.
class BusyPauses {
public:
    static constexpr unsigned kFirstMs = 5;
    static constexpr unsigned kLongestMs = 250;
    static constexpr unsigned kTotalMs = 3000;

    // Pauses and returns true while the bound allows another attempt;
    // returns false at once when it is spent.
    bool PauseBeforeRetry();

private:
    unsigned m_next = kFirstMs;
    unsigned m_total = 0;
};

// Whether an SQLite result code (primary or extended) means that another
// connection holds the database: the only failure that waiting can mend.
bool IsBusyCode(int code);

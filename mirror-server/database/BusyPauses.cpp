/*
 * Time-bounded waiting for a busy SQLite database, and sorting of result codes into busy or
 * damaged-file failures.
 */
#include "BusyPauses.h"

#include <sqlite3.h>

#include <algorithm>

#include "Seams.h"

namespace {

// The pause that follows `next` and `total`, 0 when the bound is spent.
unsigned NextPause(unsigned next, unsigned total) {
    // For example, next 250 with total 2900 gives 100, and total 3000 gives 0.
    return total >= BusyPauses::kTotalMs ? 0 : std::min(next, BusyPauses::kTotalMs - total);
}

}  // namespace

bool BusyPauses::PauseBeforeRetry() {
    const unsigned pause = NextPause(m_next, m_total);
    if (pause == 0) return false;
    seams::RetryPause(pause);
    m_total += pause;
    // The pauses run 5, 10, 20 … 160, then stay at 250.
    m_next = std::min(m_next * 2, kLongestMs);
    return true;
}

bool IsBusyCode(int code) {
    // Extended result codes keep the primary code in their low byte.
    const int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool IsDamagedFileCode(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

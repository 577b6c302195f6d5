#include "BusyPauses.h"

#include <sqlite3.h>

#include <algorithm>

#include "Seams.h"

namespace {

// The pause that follows `next` and `total`, 0 when the bound is spent.
unsigned NextPause(unsigned next, unsigned total) {
    return total >= BusyPauses::kTotalMs ? 0 : std::min(next, BusyPauses::kTotalMs - total);
}

}  // namespace

bool BusyPauses::PauseBeforeRetry() {
    const unsigned pause = NextPause(m_next, m_total);
    if (pause == 0) return false;
    seams::RetryPause(pause);
    m_total += pause;
    m_next = std::min(m_next * 2, kLongestMs);
    return true;
}

bool IsBusyCode(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool IsDamagedFileCode(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::optional<history_damage_signal::WriteFailure> WriteFailureOf(int extendedCode) {
    using history_damage_signal::WriteFailure;
    switch (extendedCode & 0xFF) {
        case SQLITE_FULL: return WriteFailure::DiskFull;
        case SQLITE_READONLY:
            if (extendedCode == SQLITE_READONLY_DBMOVED) return std::nullopt;
            if (extendedCode == SQLITE_READONLY_DIRECTORY) return WriteFailure::NoJournal;
            return WriteFailure::ReadOnly;
        case SQLITE_CANTOPEN: return WriteFailure::NoJournal;
        case SQLITE_IOERR:
            if (extendedCode == SQLITE_IOERR_READ || extendedCode == SQLITE_IOERR_SHORT_READ) return std::nullopt;
            return WriteFailure::WriteError;
        default: return std::nullopt;
    }
}

#include "BusyPauses.h"

#include <sqlite3.h>

#include <algorithm>

#include "Seams.h"

namespace {

// The pause that follows `next` and `total`, 0 when the bound is spent.
unsigned NextPause(unsigned next, unsigned total) {
    return total >= BusyPauses::kTotalMs ? 0 : std::min(next, BusyPauses::kTotalMs - total);
}

// The disk errors of writing the file or its journal, or of making them
// last. Failed locks, reads, checks of a file and allocations tell nothing
// about writing; the shared-memory errors belong to a write-ahead log, which
// the history does not use, and come from readers as well.
bool IsWriteIoError(int extendedCode) {
    switch (extendedCode) {
        case SQLITE_IOERR:  // the plain code: a layer that says no more
        case SQLITE_IOERR_WRITE:
        case SQLITE_IOERR_FSYNC:
        case SQLITE_IOERR_DIR_FSYNC:
        case SQLITE_IOERR_TRUNCATE:
        case SQLITE_IOERR_DELETE:  // the journal that ends a commit
            return true;
        default: return false;
    }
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
        case SQLITE_IOERR: return IsWriteIoError(extendedCode) ? std::optional(WriteFailure::WriteError) : std::nullopt;
        default: return std::nullopt;
    }
}

#include "SqliteWriteFailure.h"

#include <sqlite3.h>

namespace {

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

std::optional<history_damage_signal::WriteFailure> WriteFailureOf(int code) {
    using history_damage_signal::WriteFailure;
    switch (code & 0xFF) {
        case SQLITE_FULL: return WriteFailure::DiskFull;
        case SQLITE_READONLY:
            if (code == SQLITE_READONLY_DBMOVED) return std::nullopt;
            if (code == SQLITE_READONLY_DIRECTORY) return WriteFailure::NoJournal;
            return WriteFailure::ReadOnly;
        case SQLITE_CANTOPEN: return WriteFailure::NoJournal;
        case SQLITE_IOERR: return IsWriteIoError(code) ? std::optional(WriteFailure::WriteError) : std::nullopt;
        default: return std::nullopt;
    }
}

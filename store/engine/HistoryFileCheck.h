#pragma once
#include <string>

#include "SqliteFunctions.h"

// Whether a file is a history database the store can use, and if not why.
enum class HistoryFileProblem {
    None,        // usable; also a missing or empty file, which the store makes anew
    InUse,       // another program holds it locked
    NotDatabase, // not a database file at all (a text file, another format)
    Truncated,   // shorter than its own header says: part of it is missing
    Damaged,     // SQLite finds its pages or schema malformed
    NotHistory,  // a database, but without the history's tables
    Newer,       // made by a newer Kelvarin (a higher schema version)
    Unreadable,  // it cannot be read at all (a folder of that name, no access)
    NoLibrary,   // sqlite3.dll did not load, so nothing could be checked
};

struct HistoryFileVerdict {
    HistoryFileProblem problem = HistoryFileProblem::None;
    // For the user, completing "<file> cannot be used: ..."; empty when usable.
    std::wstring reason;
    // The stored schema version, 0 when none could be read.
    int version = 0;

    bool Usable() const { return problem == HistoryFileProblem::None; }
    // Damaged, truncated or no database at all: what is in it cannot be
    // read as it is, and nothing may be written into it.
    bool Damaged() const {
        return problem == HistoryFileProblem::Damaged || problem == HistoryFileProblem::Truncated ||
               problem == HistoryFileProblem::NotDatabase;
    }
};

// Quick reads the header, the schema and the version, which costs a few
// pages whatever the size; Thorough also reads every page (SQLite's quick
// integrity check), which takes time in proportion to the file.
enum class HistoryCheckDepth { Quick, Thorough };

// Checks the file through a connection of its own, with the entry points of
// a loaded sqlite3.dll. Writes nothing into the file.
// A lock another connection holds is waited for up to busyRetries times
// 10 ms before the file counts as in use.
inline constexpr int kHistoryCheckBusyRetries = 300;
HistoryFileVerdict CheckHistoryFile(const SqliteFunctions& sqlite, const std::wstring& path, HistoryCheckDepth depth,
                                    int busyRetries = kHistoryCheckBusyRetries);

// The same with the store's own library, loaded from the SQLite folder when
// the store is closed.
HistoryFileVerdict CheckHistoryFileWithStoreLibrary(const std::wstring& path, HistoryCheckDepth depth,
                                                    int busyRetries = kHistoryCheckBusyRetries);

// True for the result codes by which SQLite says a file is damaged or no
// database (extended codes included).
bool IsDamageCode(int code);

// Completes "... is damaged: " for a result code IsDamageCode accepts, with
// SQLite's message for it; empty for any other code.
std::wstring DamageReason(int code, const std::wstring& message);

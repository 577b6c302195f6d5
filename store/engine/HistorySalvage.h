#pragma once
#include <cstdint>
#include <string>

#include "SqliteFunctions.h"

// What was taken over from a damaged history.
struct SalvageOutcome {
    // Message rows copied (deleted ones included: their mark is kept).
    std::int64_t messages = 0;
    // Read through SQLite's recovery interface rather than table by table.
    bool recovered = false;
    // The copy was made (false: the library, the fresh history or the kept
    // file could not be opened, or the copy was not committed).
    bool ran = false;
    // Milliseconds spent in SQLite's recovery of the kept file and in the
    // copy into the fresh history (to its commit), for the benchmark.
    double recoverMs = 0;
    double takeOverMs = 0;
};

// Copies every row still readable in the damaged history `kept` into the
// history at `fresh` (open and upgraded by the store already): users,
// conversations and their members, messages with their deletion marks,
// bookmarks and per-conversation permissions. A row the fresh history holds
// already (the same messenger id, bookmark or conversation name) is left as
// it is, so nothing is there twice. The kept file is only read, as an
// unchangeable file: it stays byte for byte. SQLite's recovery interface
// reads it first; where the library lacks it or it fails, the kept file's
// tables are read row by row, stepping past rows that cannot be read.
SalvageOutcome SalvageDamagedHistory(const SqliteFunctions& sqlite, const std::wstring& kept,
                                     const std::wstring& fresh);

// The same with a reference of its own on the sqlite3.dll of `folder` (the
// store's library) instead of the store's connection lock. Nothing is
// taken over when the library does not load.
SalvageOutcome SalvageWithLibraryOf(const std::wstring& folder, const std::wstring& kept, const std::wstring& fresh);

// The file as an SQLite URI that opens it read-only without locks or
// journal (immutable=1).
std::string ImmutableFileUri(const std::wstring& path);

#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "HistoryRefillSignal.h"
#include "SqliteFunctions.h"

// The process-wide state of the history database: one connection through
// one sqlite3.dll loaded at run time. Touch it only while holding DbLock.
struct HistoryConnection {
    sqlite3* connection = nullptr;
    HMODULE module = nullptr;
    // As last given to OpenHistoryDb; kept for reopening.
    std::wstring databasePath;
    std::wstring libraryFolder;
    SqliteFunctions functions;
    // Every open (reopens included) forbids writes through the connection:
    // the file belongs to a newer program.
    bool queryOnly = false;
    // Counts the opens, so that damage met through one connection is never
    // taken for the file a later open reads (a fresh one at the same path).
    std::uint64_t opens = 0;
    // While a connection is open: the mirror's refill request of its file,
    // kept for a watcher that is not waiting yet.
    std::optional<history_refill_signal::HeldHistory> refill;
};

HistoryConnection& TheHistoryConnection();

// Loads folder + "sqlite3.dll" by its full path and resolves the entry
// points. 0 on success; -1 (nothing loaded, one trace line) when the folder
// is not an absolute path, the file does not load, or it lacks an entry point.
int LoadSqliteLibrary(const std::wstring& folder);

// Opens the connection unless one is open. -1 when the library cannot be
// loaded, else 0; callers judge success by IsHistoryDbOpen().
int OpenHistoryDb(const std::wstring& path, const std::wstring& folder);

// Closes the connection and frees the library; nothing when closed.
void CloseHistoryDb();

bool IsHistoryDbOpen();

// Which open of the store the connection is, or was last (HistoryConnection::
// opens; 0 before the first): another file, or the same one opened again,
// has a higher number. Row ids and what was read of them hold within one.
std::uint64_t HistoryOpenNumber();

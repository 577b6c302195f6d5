#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <windows.h>

#include "RecordedPauses.h"
#include "SqliteFunctions.h"

// Helpers shared by the engine's tests.
namespace enginetest {

// The deliverable folder, which holds sqlite3.dll and splash.png; ends with
// a backslash.
std::wstring BinFolder();
// The test programs' folder, which holds incomplete_sqlite3.dll.
std::wstring TestBinFolder();

// Writes a history of three messages (rows 1 to 3, ids 1 to 3) of Ann's
// conversation at `path`. Bookmarks of older messages fill the end of the
// file, so its first half holds every table's first page.
void CreateThreeMessageHistory(const std::wstring& path);

// Opens the history store on `path` with the deliverable sqlite3.dll and
// closes it again at the end of the scope.
class OpenStore {
public:
    explicit OpenStore(const std::wstring& path);
    ~OpenStore();
    OpenStore(const OpenStore&) = delete;
    OpenStore& operator=(const OpenStore&) = delete;
};

// Retry pauses are recorded instead of slept.
using RecordedPauses = testsupport::RecordedPauses;

// Every statement RunQuery is given, in order.
class RecordedQueries {
public:
    RecordedQueries();
    ~RecordedQueries();
    std::vector<std::wstring> Queries() const;
    // Those that start with `prefix`.
    std::vector<std::wstring> StartingWith(const std::wstring& prefix) const;

private:
    mutable std::mutex m_lock;
    std::vector<std::wstring> m_queries;
};

// Counts the threads that find the history connection's lock held by
// another thread and wait for it, while the object lives.
class RecordedLockWaits {
public:
    RecordedLockWaits();
    ~RecordedLockWaits();
    RecordedLockWaits(const RecordedLockWaits&) = delete;
    RecordedLockWaits& operator=(const RecordedLockWaits&) = delete;
    // Whether `count` waits began within `limit`.
    bool WaitFor(int count, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // The waits counted so far.
    int Count() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    int m_waits = 0;
};

// The deliverable sqlite3.dll, loaded for the scope, with or without
// SQLite's recovery interface (a salvage's two ways of reading a damaged
// file).
class SalvageLibrary {
public:
    explicit SalvageLibrary(bool recovery);
    ~SalvageLibrary();
    SalvageLibrary(const SalvageLibrary&) = delete;
    SalvageLibrary& operator=(const SalvageLibrary&) = delete;
    const SqliteFunctions& Functions() const { return m_functions; }

private:
    HMODULE m_module;
    SqliteFunctions m_functions;
};

// The name of a salvage test's way: through SQLite's recovery or not.
inline const char* SalvageWayName(bool recovery) { return recovery ? "ThroughSqlitesRecovery" : "TableByTable"; }

// Tracing on for the scope.
class TraceOn {
public:
    TraceOn();
    ~TraceOn();
};

// Lines of `text` that contain `fragment`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& fragment);

}  // namespace enginetest

/*
 * Installs a shim over SQLite's default file layer that, while the trouble is on, refuses writes,
 * journal opens or read-write opens of files whose base name starts with a chosen prefix, and
 * counts each refusal. The constructor stores the lowercased prefix and the trouble in
 * process-wide atomics, then installs the shim through InstallShimLayer with Open as its open
 * routine. Open marks each file as watched or not and wraps the real layer's file placed just past
 * the ShimFile. Write and Open ask Failing, which needs the file watched, the trouble switched on
 * and the kind matching. The destructor clears the trouble before it removes the layer.
 */
#include "FailingWrites.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <stdexcept>

#include "SqliteShimFile.h"

namespace testsupport {

namespace {

// One shim at a time; its state lives as long as the process, so a file
// opened through the shim may close after the shim went.
std::mutex g_nameLock;
// Read under g_nameLock because Open can run on any connection's thread.
std::string g_fileName;
// The Trouble kind stored as an int so it fits in an atomic.
std::atomic<int> g_trouble{0};
std::atomic<bool> g_troubled{false};
std::atomic<int> g_refused{0};
// A second instance made while one lives throws instead of overwriting this shared state.
std::atomic<bool> g_installed{false};
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_shim;

// Open treats the bytes just past this struct as the real layer's file.
struct ShimFile {
    ShimFileHeader header;
    bool watched;
};

sqlite3_file* Real(sqlite3_file* file) { return RealFile(file); }

// watched is fixed when the file opens, so SetTroubled(false) lets later writes through without
// reopening anything.
bool Failing(sqlite3_file* file, FailingWrites::Trouble trouble) {
    return reinterpret_cast<ShimFile*>(file)->watched && g_troubled &&
           g_trouble == static_cast<int>(trouble);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Example: "C:\Data\Tovralin.DB-journal" gives "tovralin.db-journal", which starts with
// "tovralin.db", so the journal is watched along with the database.
bool IsWatched(const char* path) {
    if (!path) return false;
    const std::string full = Lower(path);
    const size_t separator = full.find_last_of("\\/");
    const std::string name = separator == std::string::npos ? full : full.substr(separator + 1);
    std::lock_guard<std::mutex> guard(g_nameLock);
    return name.rfind(g_fileName, 0) == 0;
}

int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    // g_trouble holds one kind, so at most one of these two checks can match.
    if (Failing(f, FailingWrites::Trouble::DiskFull)) {
        ++g_refused;
        return SQLITE_FULL;
    }
    if (Failing(f, FailingWrites::Trouble::WriteError)) {
        ++g_refused;
        return SQLITE_IOERR_WRITE;
    }
    return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}

// The real layer's files with the writes of a watched file refused.
const sqlite3_io_methods kMethods = [] {
    sqlite3_io_methods methods = PassingMethods();
    methods.xWrite = Write;
    return methods;
}();

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // Cleared first so that, if the real open fails, SQLite sees no methods and does not call
    // xClose on this file.
    shim->header.base.pMethods = nullptr;
    shim->header.real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->watched = IsWatched(name);
    // Refused before the real open, so no journal file is created.
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) && Failing(file, FailingWrites::Trouble::NoJournal)) {
        ++g_refused;
        return SQLITE_CANTOPEN;
    }
    if ((flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE) &&
        Failing(file, FailingWrites::Trouble::ReadOnly)) {
        ++g_refused;
        // Example: READWRITE|CREATE|MAIN_DB becomes READONLY|MAIN_DB, and the database opens
        // read-only.
        flags = (flags | SQLITE_OPEN_READONLY) & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    }
    const int result = g_real->xOpen(g_real, name, shim->header.real, flags, outFlags);
    // kMethods is set only when the real layer produced a file.
    if (shim->header.real->pMethods) shim->header.base.pMethods = &kMethods;
    return result;
}

}  // namespace

FailingWrites::FailingWrites(const std::string& fileName, Trouble trouble) {
    // exchange returns the previous value, so only the first of two overlapping instances gets
    // past.
    if (g_installed.exchange(true)) throw std::logic_error("one FailingWrites at a time");
    {
        std::lock_guard<std::mutex> guard(g_nameLock);
        g_fileName = Lower(fileName);
    }
    g_trouble = static_cast<int>(trouble);
    g_troubled = true;
    g_refused = 0;
    g_real = InstallShimLayer(g_shim, "kelvarin-failing-writes", static_cast<int>(sizeof(ShimFile)), Open);
}

FailingWrites::~FailingWrites() {
    // Cleared before removal because files opened through the shim can stay open, and their writes
    // must pass again.
    g_troubled = false;
    RemoveShimLayer(g_shim, g_real);
    g_installed = false;
}

void FailingWrites::SetTroubled(bool troubled) { g_troubled = troubled; }

int FailingWrites::Refused() const { return g_refused; }

}  // namespace testsupport

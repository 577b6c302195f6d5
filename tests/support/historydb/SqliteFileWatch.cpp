/*
 * Puts a shim file layer in front of SQLite's default one that reports file opens, reads and lock
 * requests to a test's observer, then passes each call on to the real layer. The constructor
 * stores the observer under g_lock and registers the shim as the default layer. Open fills each
 * shim file's header, records its flags and lower-case base name, then opens the real file in the
 * bytes right after it. Read and Lock go through Tell, which copies the observer under the lock
 * but calls it outside the lock. The destructor restores the real layer and drops the observer.
 */
#include "SqliteFileWatch.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "SqliteShimFile.h"

namespace {

// The shim's state lives as long as the process, so a file opened through
// it may close after the watch went.
std::mutex g_lock;
// Read and replaced only under g_lock. It is empty while no watch lives, so files left open after
// the watch went report nothing.
SqliteFileWatch::Observer g_observer;
// Enforces one watch at a time: exchange makes a second constructor throw before it touches any
// shim state.
std::atomic<bool> g_installed{false};
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_shim;

// The header comes first so RealFile can read it from the same address. The real layer's file
// follows at &shim + 1, which is why the shim's szOsFile adds sizeof(ShimFile).
struct ShimFile {
    testsupport::ShimFileHeader header;
    int flags;
    char name[120];
};

ShimFile* Shim(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return testsupport::RealFile(file); }

void Tell(SqliteFileWatch::Event event, const ShimFile& file, int detail) {
    SqliteFileWatch::Observer observer;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        observer = g_observer;
    }
    // Called outside g_lock, so an observer that holds its thread (to stop a statement there)
    // blocks neither other threads' events nor the destructor.
    if (observer) observer(event, file.name, detail);
}

int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    // For a read, the detail is the file's open flags, which let the observer tell the main file
    // from a journal.
    Tell(SqliteFileWatch::Event::Read, *Shim(f), Shim(f)->flags);
    return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
}
int Lock(sqlite3_file* f, int level) {
    Tell(SqliteFileWatch::Event::Locking, *Shim(f), level);
    return Real(f)->pMethods->xLock(Real(f), level);
}

const sqlite3_io_methods kMethods = [] {
    sqlite3_io_methods methods = testsupport::PassingMethods();
    methods.xRead = Read;
    methods.xLock = Lock;
    return methods;
}();

// The file's own name, in lower case, cut to fit.
void NameOf(const char* path, ShimFile& file) {
    file.name[0] = '\0';
    if (!path) return;
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '\\' || *c == '/') name = c + 1;
    // Names longer than 119 characters are cut, leaving room for the terminator.
    size_t length = std::min(std::strlen(name), sizeof(file.name) - 1);
    for (size_t i = 0; i < length; ++i)
        file.name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    file.name[length] = '\0';
}

int Open(sqlite3_vfs*, sqlite3_filename path, sqlite3_file* file, int flags, int* outFlags) {
    ShimFile& shim = *Shim(file);
    // pMethods stays null until the real open succeeds. SQLite does not call xClose on a file
    // whose pMethods is null, so a failed open leaves nothing to close.
    shim.header.base.pMethods = nullptr;
    // The real file lives in the bytes after ShimFile, inside the one szOsFile block SQLite
    // allocated for this file.
    shim.header.real = reinterpret_cast<sqlite3_file*>(&shim + 1);
    shim.flags = flags;
    NameOf(path, shim);
    Tell(SqliteFileWatch::Event::Opened, shim, flags);
    const int result = g_real->xOpen(g_real, path, shim.header.real, flags, outFlags);
    if (shim.header.real->pMethods) shim.header.base.pMethods = &kMethods;
    return result;
}

}  // namespace

SqliteFileWatch::SqliteFileWatch(Observer observer) {
    if (g_installed.exchange(true)) throw std::logic_error("one SqliteFileWatch at a time");
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_observer = std::move(observer);
    }
    // Registered as the default layer, so only connections opened after this point go through the
    // shim.
    g_real = testsupport::InstallShimLayer(g_shim, "kelvarin-file-watch", static_cast<int>(sizeof(ShimFile)), Open);
}

SqliteFileWatch::~SqliteFileWatch() {
    testsupport::RemoveShimLayer(g_shim, g_real);
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_observer = nullptr;
    }
    g_installed = false;
}

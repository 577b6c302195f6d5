/*
 * Installs a pass-through SQLite VFS over the default one, so an observer hears when files are
 * opened, read or locked. The constructor copies the default VFS, puts in Open and a larger
 * per-file size, and registers the copy as the default. Open lays a ShimFile in front of the real
 * file's memory and gives it kMethods, whose functions forward each call to the real file. The
 * observer, the shim and the real VFS are process globals, and only one watch may exist at a time.
 * The destructor makes the real VFS the default again and drops the observer.
 */
#include "SqliteFileWatch.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace {

// The shim's state lives as long as the process, so a file opened through
// it may close after the watch went.
std::mutex g_lock;
SqliteFileWatch::Observer g_observer;
// Set by the constructor's exchange, so a second watch throws instead of overwriting the saved
// real VFS.
std::atomic<bool> g_installed{false};
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_shim;

struct ShimFile {
    sqlite3_file base;
    // Points into the same allocation: SQLite hands out szOsFile bytes, sizeof(ShimFile) for this
    // struct followed by the real layer's own size.
    sqlite3_file* real;  // the real layer's file, right after this one
    int flags;
    char name[120];
};

ShimFile* Shim(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Shim(file)->real; }

void Tell(SqliteFileWatch::Event event, const ShimFile& file, int detail) {
    // The observer is copied under the lock and called after the lock is released, so an observer
    // that runs file operations that reach Tell again does not block on g_lock.
    SqliteFileWatch::Observer observer;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        observer = g_observer;
    }
    if (observer) observer(event, file.name, detail);
}

int Close(sqlite3_file* f) {
    sqlite3_file* real = Real(f);
    // A null pMethods means the real open left nothing to close.
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    // The detail given for a read is the file's open flags, not its offset or size.
    Tell(SqliteFileWatch::Event::Read, *Shim(f), Shim(f)->flags);
    return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) {
    // The detail is the SQLite lock level being asked for.
    Tell(SqliteFileWatch::Event::Locking, *Shim(f), level);
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
}

// A version 3 table, so the shared-memory and memory-map entries are included too; each is
// forwarded to the real file.
const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

// The file's own name, in lower case, cut to fit.
void NameOf(const char* path, ShimFile& file) {
    file.name[0] = '\0';
    if (!path) return;
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '\\' || *c == '/') name = c + 1;
    // A name longer than 119 bytes is cut so the terminator still fits.
    size_t length = std::min(std::strlen(name), sizeof(file.name) - 1);
    for (size_t i = 0; i < length; ++i)
        file.name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    file.name[length] = '\0';
}

int Open(sqlite3_vfs*, sqlite3_filename path, sqlite3_file* file, int flags, int* outFlags) {
    ShimFile& shim = *Shim(file);
    // Stays null unless the real open sets its methods, so SQLite does not call xClose on a shim
    // whose real file never opened.
    shim.base.pMethods = nullptr;
    shim.real = reinterpret_cast<sqlite3_file*>(&shim + 1);
    shim.flags = flags;
    NameOf(path, shim);
    // Told before the real open, so the observer also hears attempts that then fail.
    Tell(SqliteFileWatch::Event::Opened, shim, flags);
    const int result = g_real->xOpen(g_real, path, shim.real, flags, outFlags);
    if (shim.real->pMethods) shim.base.pMethods = &kMethods;
    return result;
}

}  // namespace

SqliteFileWatch::SqliteFileWatch(Observer observer) {
    if (g_installed.exchange(true)) throw std::logic_error("one SqliteFileWatch at a time");
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_observer = std::move(observer);
    }
    g_real = sqlite3_vfs_find(nullptr);
    // Copies every field of the default VFS, so all operations other than opening a file go
    // straight to it.
    g_shim = *g_real;
    g_shim.zName = "kelvarin-file-watch";
    g_shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
    g_shim.xOpen = Open;
    // The second argument makes the shim the default VFS for connections opened from now on.
    sqlite3_vfs_register(&g_shim, 1);
}

SqliteFileWatch::~SqliteFileWatch() {
    sqlite3_vfs_unregister(&g_shim);
    // Registering the real VFS again makes it the default once more.
    sqlite3_vfs_register(g_real, 1);
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_observer = nullptr;
    }
    g_installed = false;
}

#include "FailingWrites.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <stdexcept>

namespace testsupport {

namespace {

// One shim at a time; its state lives as long as the process, so a file
// opened through the shim may close after the shim went.
std::mutex g_nameLock;
std::string g_fileName;
std::atomic<int> g_trouble{0};
std::atomic<bool> g_troubled{false};
std::atomic<int> g_refused{0};
std::atomic<bool> g_installed{false};
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_shim;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;  // the real layer's file, right after this one
    bool watched;
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real; }

bool Failing(sqlite3_file* file, FailingWrites::Trouble trouble) {
    return reinterpret_cast<ShimFile*>(file)->watched && g_troubled &&
           g_trouble == static_cast<int>(trouble);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool IsWatched(const char* path) {
    if (!path) return false;
    const std::string full = Lower(path);
    const size_t separator = full.find_last_of("\\/");
    const std::string name = separator == std::string::npos ? full : full.substr(separator + 1);
    std::lock_guard<std::mutex> guard(g_nameLock);
    return name.rfind(g_fileName, 0) == 0;
}

int Close(sqlite3_file* f) {
    sqlite3_file* real = Real(f);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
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
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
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

// The real layer's files of this SQLite (version 3 of the methods).
const sqlite3_io_methods kMethods = {3,        Close,     Read,    Write,    Truncate,          Sync,
                                     FileSize, Lock,      Unlock,  CheckReservedLock, FileControl, SectorSize,
                                     DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(file);
    shim->base.pMethods = nullptr;
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->watched = IsWatched(name);
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) && Failing(file, FailingWrites::Trouble::NoJournal)) {
        ++g_refused;
        return SQLITE_CANTOPEN;
    }
    if ((flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE) &&
        Failing(file, FailingWrites::Trouble::ReadOnly)) {
        ++g_refused;
        flags = (flags | SQLITE_OPEN_READONLY) & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    }
    const int result = g_real->xOpen(g_real, name, shim->real, flags, outFlags);
    if (shim->real->pMethods) shim->base.pMethods = &kMethods;
    return result;
}

}  // namespace

FailingWrites::FailingWrites(const std::string& fileName, Trouble trouble) {
    if (g_installed.exchange(true)) throw std::logic_error("one FailingWrites at a time");
    {
        std::lock_guard<std::mutex> guard(g_nameLock);
        g_fileName = Lower(fileName);
    }
    g_trouble = static_cast<int>(trouble);
    g_troubled = true;
    g_refused = 0;
    g_real = sqlite3_vfs_find(nullptr);
    g_shim = *g_real;
    g_shim.zName = "kelvarin-failing-writes";
    g_shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
    g_shim.xOpen = Open;
    sqlite3_vfs_register(&g_shim, 1);
}

FailingWrites::~FailingWrites() {
    g_troubled = false;
    sqlite3_vfs_unregister(&g_shim);
    sqlite3_vfs_register(g_real, 1);
    g_installed = false;
}

void FailingWrites::SetTroubled(bool troubled) { g_troubled = troubled; }

int FailingWrites::Refused() const { return g_refused; }

}  // namespace testsupport

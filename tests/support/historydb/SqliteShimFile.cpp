/*
 * Supplies the pass-through half of a shim layer. PassingMethods is a full version-3 method table
 * that forwards every file call to the real file found through the ShimFileHeader.
 * InstallShimLayer and RemoveShimLayer swap SQLite's default layer. A watching shim copies
 * PassingMethods, replaces the calls it observes and brings its own xOpen. InstallShimLayer copies
 * the real layer's record, so every other layer call (delete, access, randomness, time) still
 * reaches the real layer.
 */
#include "SqliteShimFile.h"

namespace testsupport {
namespace {

sqlite3_file* Real(sqlite3_file* file) { return RealFile(file); }

// Close checks pMethods because the real open may have failed. The other methods assume a real
// file that opened.
int Close(sqlite3_file* f) {
    sqlite3_file* real = Real(f);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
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

}  // namespace

// Version 3 lets SQLite call the shared-memory and memory-map methods. Each one forwards, so the
// real file decides what it supports.
sqlite3_io_methods PassingMethods() {
    return {3,        Close, Read,   Write,             Truncate,    Sync,       FileSize,
            Lock,     Unlock, CheckReservedLock, FileControl, SectorSize, DeviceCharacteristics,
            ShmMap,   ShmLock, ShmBarrier,        ShmUnmap,    Fetch,      Unfetch};
}

sqlite3_vfs* InstallShimLayer(sqlite3_vfs& shim, const char* name, int shimFileSize,
                              int (*open)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*)) {
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    // A whole copy: every field except the name, the file size and xOpen stays the real layer's,
    // pAppData and its function pointers included.
    shim = *real;
    shim.zName = name;
    // Each shim file holds the shim's own bytes followed by the real file's, so the size is the
    // sum of the two.
    shim.szOsFile = shimFileSize + real->szOsFile;
    shim.xOpen = open;
    // The 1 makes the shim the default layer, so an open that names no layer uses it.
    sqlite3_vfs_register(&shim, 1);
    return real;
}

void RemoveShimLayer(sqlite3_vfs& shim, sqlite3_vfs* real) {
    // Unregistering the shim and registering the real layer as default again restores the old
    // default. Files already open through the shim keep its methods, so the shim's state has to
    // outlive this call.
    sqlite3_vfs_unregister(&shim);
    sqlite3_vfs_register(real, 1);
}

}  // namespace testsupport

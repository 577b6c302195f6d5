#pragma once
#include <sqlite3.h>

// A test's file layer over SQLite's default one: each of its files is a
// ShimFileHeader (at the start of the shim's own file struct) followed by
// the real layer's file, and every call the shim does not watch passes to
// that real file.
namespace testsupport {

struct ShimFileHeader {
    sqlite3_file base;
    sqlite3_file* real;  // the real layer's file, right after the shim's
};

inline sqlite3_file* RealFile(sqlite3_file* file) { return reinterpret_cast<ShimFileHeader*>(file)->real; }

// The methods (version 3) that pass every call to the real file; a shim
// copies them and replaces the ones it watches.
sqlite3_io_methods PassingMethods();

// Makes `shim` a copy of SQLite's default layer called `name`, whose files
// are `shimFileSize` bytes of the shim's own (a ShimFileHeader first) before
// the real layer's file, opened by `open`; makes it the default layer and
// returns the real one.
sqlite3_vfs* InstallShimLayer(sqlite3_vfs& shim, const char* name, int shimFileSize,
                              int (*open)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*));
// Makes `real` the default layer again.
void RemoveShimLayer(sqlite3_vfs& shim, sqlite3_vfs* real);

}  // namespace testsupport

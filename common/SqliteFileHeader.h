#pragma once
#include <windows.h>

#include <string>

// What a database file's first 100 bytes and its size say, read without
// SQLite and without locking: cheap enough before every use of the file.
enum class SqliteHeaderState {
    Missing,      // no such file
    Empty,        // zero bytes: SQLite makes a new database there
    Whole,        // a database header whose page count the file holds
    NotDatabase,  // not an SQLite database file
    Truncated,    // shorter than its header says
    Folder,       // a folder of that name
    InUse,        // another program keeps it from being read
    Unreadable,   // any other failure to read it (error in `error`)
};

struct SqliteHeaderFacts {
    SqliteHeaderState state = SqliteHeaderState::Missing;
    long long size = 0;          // bytes in the file
    long long expectedSize = 0;  // bytes its header says it holds (Truncated)
    DWORD error = ERROR_SUCCESS;
};

SqliteHeaderFacts ReadSqliteHeader(const std::wstring& path);

#pragma once
#include <windows.h>

#include <string>

// Which file a path names: two spellings of one file (letter case, short
// names, "." and "..") give the same identity, and a file put in another's
// place gives another.
struct FileIdentity {
    DWORD volumeSerial = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of a file or folder; ERROR_SUCCESS, or the error
// (ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when there is none).
DWORD IdentifyFile(const std::wstring& path, FileIdentity& identity);

#pragma once
#include <windows.h>

#include <string>

#include "SystemErrorText.h"

// Which file a path names: two spellings of one file (letter case, short
// names, "." and "..") give the same identity.
struct FileIdentity {
    DWORD volumeSerial = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The file-system steps of moving the history database and the settings
// file, each answering ERROR_SUCCESS or the Win32 error code, so a test can
// make any single step fail.
class IFileOperations {
public:
    virtual ~IFileOperations() = default;

    // The identity of a file or folder; ERROR_FILE_NOT_FOUND or
    // ERROR_PATH_NOT_FOUND when there is none.
    virtual DWORD Identify(const std::wstring& path, FileIdentity& identity) = 0;
    // Creates the folder with every missing parent; an existing folder is
    // no failure.
    virtual DWORD CreateFolder(const std::wstring& folder) = 0;
    // Copies `from` to `to`, which must not exist yet, and flushes the copy
    // to disk before answering.
    virtual DWORD CopyNew(const std::wstring& from, const std::wstring& to) = 0;
    // Renames within one volume (never copies); written through to disk.
    // ERROR_NOT_SAME_DEVICE when the two are on different devices.
    virtual DWORD Rename(const std::wstring& from, const std::wstring& to) = 0;
    virtual DWORD Delete(const std::wstring& path) = 0;
};

// The real file system.
class WindowsFileOperations : public IFileOperations {
public:
    DWORD Identify(const std::wstring& path, FileIdentity& identity) override;
    DWORD CreateFolder(const std::wstring& folder) override;
    DWORD CopyNew(const std::wstring& from, const std::wstring& to) override;
    DWORD Rename(const std::wstring& from, const std::wstring& to) override;
    DWORD Delete(const std::wstring& path) override;
};

// "File not found" and "path not found": the only answers that mean nothing
// is there; any other failure to read a file's status may hide a file.
bool IsNotFound(DWORD error);


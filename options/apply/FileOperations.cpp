#include "FileOperations.h"

#include <shlobj.h>

#include "UniqueHandle.h"

namespace {

DWORD LastErrorOr(DWORD fallback) {
    DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}

}  // namespace

DWORD WindowsFileOperations::Identify(const std::wstring& path, FileIdentity& identity) {
    // Reading attributes needs no share access, so even a file another
    // program holds open without sharing can be identified. Folders need
    // backup semantics to be opened at all.
    HANDLE raw = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (raw == INVALID_HANDLE_VALUE) return LastErrorOr(ERROR_FILE_NOT_FOUND);
    UniqueHandle file(raw);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.Get(), &info)) return LastErrorOr(ERROR_GEN_FAILURE);
    identity.volumeSerial = info.dwVolumeSerialNumber;
    identity.indexHigh = info.nFileIndexHigh;
    identity.indexLow = info.nFileIndexLow;
    return ERROR_SUCCESS;
}

DWORD WindowsFileOperations::CreateFolder(const std::wstring& folder) {
    int result = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || result == ERROR_FILE_EXISTS)
        return ERROR_SUCCESS;
    return static_cast<DWORD>(result);
}

DWORD WindowsFileOperations::CopyNew(const std::wstring& from, const std::wstring& to) {
    if (!CopyFileExW(from.c_str(), to.c_str(), nullptr, nullptr, nullptr, COPY_FILE_FAIL_IF_EXISTS))
        return LastErrorOr(ERROR_GEN_FAILURE);
    // The old file is deleted once the copy is in use: the copy has to be on
    // the disk by then, not in the system's cache.
    HANDLE raw = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE) return LastErrorOr(ERROR_GEN_FAILURE);
    UniqueHandle copy(raw);
    if (!FlushFileBuffers(copy.Get())) return LastErrorOr(ERROR_GEN_FAILURE);
    return ERROR_SUCCESS;
}

DWORD WindowsFileOperations::Rename(const std::wstring& from, const std::wstring& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return LastErrorOr(ERROR_GEN_FAILURE);
    return ERROR_SUCCESS;
}

DWORD WindowsFileOperations::Delete(const std::wstring& path) {
    if (!DeleteFileW(path.c_str())) return LastErrorOr(ERROR_GEN_FAILURE);
    return ERROR_SUCCESS;
}

bool IsNotFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }


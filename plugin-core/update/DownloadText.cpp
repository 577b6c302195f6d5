/*
 * Downloads an address into a GUID-named file in the temporary folder and reads it back as its
 * words run together. The file is deleted however the call ends.
 */
#include "DownloadText.h"

#include <windows.h>

#include <fstream>
#include <vector>

#include "GuidText.h"

namespace {

std::wstring TemporaryFolder() {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    DWORD length = GetEnvironmentVariableW(L"TEMP", buffer.data(), static_cast<DWORD>(buffer.size()));
    // When the buffer is too small, GetEnvironmentVariableW answers the size it needs, null
    // included, so one retry at that size fits.
    if (length >= buffer.size()) {
        buffer.resize(length);
        length = GetEnvironmentVariableW(L"TEMP", buffer.data(), static_cast<DWORD>(buffer.size()));
    }
    // Zero means TEMP is unset or empty.
    if (length == 0 || length >= buffer.size()) {
        // Without TEMP the system's own choice of temporary folder.
        length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0 || length >= buffer.size()) return {};
    }
    std::wstring folder(buffer.data(), length);
    // `length` is nonzero here, so back() is valid. The separator lets the GUID be joined on as a
    // file name.
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder;
}

// Deletes the file when the scope ends, however it ends.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(std::wstring path) : m_path(std::move(path)) {}
    ~RemovedAtEnd() { DeleteFileW(m_path.c_str()); }
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    std::wstring m_path;
};

}  // namespace

bool DownloadText(const std::wstring& address, std::string& out, const DownloadStop& stop) {
    const std::wstring guid = NewGuidString();
    const std::wstring folder = TemporaryFolder();
    if (guid.empty() || folder.empty()) return false;
    const std::wstring file = folder + guid;
    // Declared before the stream, so the stream is closed first and the file is then deleted at
    // scope end. This also happens when a failing download has already written part of the file.
    RemovedAtEnd removed(file);
    if (FAILED(DownloadToFile(address, file, stop))) return false;
    std::ifstream stream(file.c_str(), std::ios::binary);
    if (!stream) return false;
    std::string text;
    std::string word;
    while (stream >> word) text += word;
    // Appends rather than replaces, and only after a successful read.
    out += text;
    return true;
}

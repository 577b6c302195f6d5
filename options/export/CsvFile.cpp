/*
 * Writes export files through a buffered Windows file handle. Create makes the file with
 * CREATE_NEW, so an existing file is overwritten only after the asker agrees, and then writes and
 * flushes the byte-order mark. Write collects bytes in m_buffer and hands full blocks to WriteAll.
 * Close flushes and closes, while Discard closes and deletes. Once any write fails, m_failed makes
 * Write, Flush and Close report failure from then on.
 */
#include "CsvFile.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "CsvText.h"

namespace {

// The longest result allowed, in characters: a 255-character name plus ".csv" fits, a
// 256-character one does not.
constexpr size_t kMaxName = 259;

HANDLE CreateAs(const std::wstring& path, DWORD disposition) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Keeps a failed call from being reported as ERROR_SUCCESS when the last error was left unset.
DWORD LastErrorOr(DWORD fallback) {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}

}  // namespace

std::optional<CsvFile> CsvFile::Create(const std::wstring& path, const ReplaceAsker& askReplace, DWORD* error) {
    DWORD failure = ERROR_SUCCESS;
    // CREATE_NEW fails on an existing file, so nothing is truncated before the asker has answered.
    HANDLE handle = CreateAs(path, CREATE_NEW);
    if (handle == INVALID_HANDLE_VALUE) {
        failure = LastErrorOr(ERROR_GEN_FAILURE);
        if (failure == ERROR_FILE_EXISTS) {
            // Kept at the asker's word: not a failure.
            failure = ERROR_SUCCESS;
            if (askReplace && askReplace(path)) {
                handle = CreateAs(path, CREATE_ALWAYS);
                if (handle == INVALID_HANDLE_VALUE) failure = LastErrorOr(ERROR_GEN_FAILURE);
            }
        }
    }
    if (error) *error = failure;
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    CsvFile file(handle, path);
    // The mark is flushed at once, so a file that cannot be written fails here rather than at the
    // first row. On failure the new file is deleted.
    if (!file.Write(kUtf8ByteOrderMark) || !file.Flush()) {
        if (error) *error = LastErrorOr(ERROR_WRITE_FAULT);
        file.Discard();
        return std::nullopt;
    }
    return file;
}

CsvFile::CsvFile(HANDLE handle, std::wstring path) : m_handle(handle), m_path(std::move(path)) {
    // Reserved once, so appends that stay below kBlockSize never reallocate.
    m_buffer.reserve(kBlockSize);
}

// The moved-from object is left with INVALID_HANDLE_VALUE, so its destructor does not close the
// handle a second time.
CsvFile::CsvFile(CsvFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)),
      m_path(std::move(other.m_path)),
      m_buffer(std::move(other.m_buffer)),
      m_failed(other.m_failed) {}

CsvFile::~CsvFile() {
    // A file that was not discarded is closed with its buffer written out; a failure at this point
    // goes unreported.
    if (m_handle != INVALID_HANDLE_VALUE) Close();
}

bool CsvFile::Write(std::string_view bytes) {
    if (m_failed) return false;
    // Large writes: each one is a round trip to the file system.
    if (m_buffer.empty() && bytes.size() >= kBlockSize) return WriteAll(bytes);
    // Large writes get here whenever the buffer is not empty, so buffered bytes are never
    // overtaken. For example, 7 buffered bytes followed by a kBlockSize write are flushed together
    // as kBlockSize + 7 bytes.
    m_buffer.append(bytes);
    return m_buffer.size() < kBlockSize || Flush();
}

bool CsvFile::Flush() {
    // The buffer is cleared even when the write fails; m_failed then carries the failure.
    WriteAll(m_buffer);
    m_buffer.clear();
    return !m_failed;
}

bool CsvFile::WriteAll(std::string_view bytes) {
    size_t done = 0;
    while (!m_failed && done < bytes.size()) {
        // Each WriteFile count is capped at INT_MAX, and the loop writes larger spans in several
        // pieces.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, INT_MAX));
        DWORD written = 0;
        // A write that reports zero bytes counts as a failure, which also ends the loop instead of
        // repeating forever.
        if (!WriteFile(m_handle, bytes.data() + done, chunk, &written, nullptr) || written == 0) m_failed = true;
        done += written;
    }
    return !m_failed;
}

bool CsvFile::Close() {
    // Closing a second time does nothing and repeats the earlier result.
    if (m_handle == INVALID_HANDLE_VALUE) return !m_failed;
    Flush();
    if (!CloseHandle(m_handle)) m_failed = true;
    m_handle = INVALID_HANDLE_VALUE;
    return !m_failed;
}

void CsvFile::Discard() {
    m_buffer.clear();
    if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    // Deletes by path even when the handle has already been closed.
    DeleteFileW(m_path.c_str());
}

std::wstring WithCsvExtension(const std::wstring& name) {
    // A name shorter than 4 characters cannot end in ".csv", so it always gets the extension:
    // "csv" becomes "csv.csv".
    if (name.size() < 4) return name + L".csv";
    // The comparison is case-sensitive, so "report.CSV" becomes "report.CSV.csv". A 256-character
    // name comes back unchanged, because 260 would exceed kMaxName.
    if (name.compare(name.size() - 4, 4, L".csv") != 0 && name.size() + 4 <= kMaxName) return name + L".csv";
    return name;
}

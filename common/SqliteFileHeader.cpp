/*
 * Sorts a path by what its attributes, size and 100-byte header show, without SQLite. Every failed
 * read returns through Failure, which tells a file locked by another program from other errors.
 * The header's page size times page count gives the expected size, and HasJournal keeps a file
 * with a pending journal from counting as truncated.
 */
#include "SqliteFileHeader.h"

#include <cstdint>
#include <cstring>

#include "UniqueHandle.h"

namespace {

// Reads count bytes most significant first: the bytes 0x10 0x00 give 4096.
std::uint32_t BigEndian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

SqliteHeaderFacts Failure(DWORD error) {
    SqliteHeaderFacts facts;
    facts.error = error;
    facts.state = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? SqliteHeaderState::InUse
                                                                                     : SqliteHeaderState::Unreadable;
    return facts;
}

// A journal beside the file means a transaction was cut short: SQLite puts
// the file back from it on the next open, so the file may be shorter than
// its header says until then.
bool HasJournal(const std::wstring& path) {
    for (const wchar_t* companion : {L"-journal", L"-wal"}) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (GetFileAttributesExW((path + companion).c_str(), GetFileExInfoStandard, &data) &&
            (data.nFileSizeHigh != 0 || data.nFileSizeLow != 0))
            return true;
    }
    return false;
}

}  // namespace

SqliteHeaderFacts ReadSqliteHeader(const std::wstring& path) {
    SqliteHeaderFacts facts;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Missing is the default state, so the untouched facts already say there is no such file.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return facts;
        return Failure(error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        facts.state = SqliteHeaderState::Folder;
        return facts;
    }
    // Sharing every access keeps this read from locking out others that hold the file open or open
    // it meanwhile.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Failure(GetLastError());
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) return Failure(GetLastError());
    facts.size = size.QuadPart;
    if (facts.size == 0) {
        facts.state = SqliteHeaderState::Empty;
        return facts;
    }
    unsigned char header[100] = {};
    DWORD read = 0;
    if (!ReadFile(file.Get(), header, sizeof header, &read, nullptr)) return Failure(GetLastError());
    static const char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
    // A file under 100 bytes, or one whose first 16 bytes differ, is NotDatabase rather than
    // Truncated.
    if (read < sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        facts.state = SqliteHeaderState::NotDatabase;
        return facts;
    }
    // The two-byte page size stores 65536 as 1; for example 0x10 0x00 is 4096, so 25 pages expect
    // 102400 bytes.
    const std::uint32_t pageSize = BigEndian(header + 16, 2) == 1 ? 65536u : BigEndian(header + 16, 2);
    const std::uint32_t pages = BigEndian(header + 28, 4);
    // The page count is kept up to date only while these two agree.
    const bool countValid = pages != 0 && BigEndian(header + 24, 4) == BigEndian(header + 92, 4);
    facts.expectedSize = static_cast<long long>(pageSize) * pages;
    // Truncated needs a trusted count, a file shorter than it and no journal to restore from; a
    // longer file counts as Whole.
    facts.state = countValid && facts.size < facts.expectedSize && !HasJournal(path) ? SqliteHeaderState::Truncated
                                                                                     : SqliteHeaderState::Whole;
    return facts;
}

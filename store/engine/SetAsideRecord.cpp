/*
 * Keeps the marker file for a kept damaged history, at the kept file's path with "-takeover"
 * appended. Write creates it and flushes it to the disk before it returns true. Remove deletes it
 * and stays silent when it is already gone. Recorded lists the markers whose names match a
 * wildcard pattern and turns each one back into the full path of its kept file.
 */
#include "SetAsideRecord.h"

#include <windows.h>

#include "FindHandle.h"
#include "Trace.h"
#include "UniqueHandle.h"

namespace set_aside_record {
namespace {

constexpr wchar_t kSuffix[] = L"-takeover";
// The count of wide characters less the terminating null: 9 for "-takeover".
constexpr size_t kSuffixLength = sizeof(kSuffix) / sizeof(kSuffix[0]) - 1;

// For whoever finds the file beside the history.
constexpr char kText[] =
    "Kelvarin keeps a damaged history under the name before \"-takeover\" and takes over what can be read in it. "
    "This file goes once it has.\r\n";

}  // namespace

std::wstring PathFor(const std::wstring& kept) { return kept + kSuffix; }

bool Write(const std::wstring& kept) {
    const std::wstring path = PathFor(kept);
    // CREATE_ALWAYS replaces a record left from before, and write-through asks that the data reach
    // the disk.
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
    DWORD written = 0;
    // The file and its name on the disk before the move: a power cut after
    // the move must find it.
    if (!file || !WriteFile(file.Get(), kText, sizeof(kText) - 1, &written, nullptr) ||
        written != sizeof(kText) - 1 || !FlushFileBuffers(file.Get())) {
        PluginTraceW(L"The take-over to come could not be written down in \"%ls\": error %lu", path.c_str(),
                     GetLastError());
        return false;
    }
    return true;
}

void Remove(const std::wstring& kept) {
    const std::wstring path = PathFor(kept);
    // A record that is already absent is not traced, so Remove may be called whether or not Write
    // ever ran.
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        PluginTraceW(L"\"%ls\" could not be removed: error %lu", path.c_str(), GetLastError());
}

std::vector<std::wstring> Recorded(const std::wstring& pattern) {
    std::vector<std::wstring> kept;
    // FindFirstFileW returns bare names, so the pattern's folder is put back in front of them. For
    // example, the pattern "C:\d\h*.db" with the found name "h.db-takeover" gives "C:\d\h.db".
    const size_t separator = pattern.find_last_of(L"\\/");
    const std::wstring folder = separator == std::wstring::npos ? L"" : pattern.substr(0, separator + 1);
    WIN32_FIND_DATAW found{};
    const FindHandle find(FindFirstFileW(PathFor(pattern).c_str(), &found));
    if (!find.Valid()) return kept;
    do {
        const std::wstring name = found.cFileName;
        // Directories are skipped. So are names that do not end in the suffix (compared without
        // regard to case), which the wildcard may still match. A name no longer than the suffix is
        // skipped too, because it would leave an empty kept name.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.size() <= kSuffixLength ||
            CompareStringOrdinal(name.c_str() + name.size() - kSuffixLength, -1, kSuffix, -1, TRUE) != CSTR_EQUAL)
            continue;
        kept.push_back(folder + name.substr(0, name.size() - kSuffixLength));
    } while (FindNextFileW(find.Get(), &found));
    return kept;
}

}  // namespace set_aside_record

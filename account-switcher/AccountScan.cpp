/*
 * Walks a folder tree depth-first with the Win32 find calls and, for each folder that directly
 * holds a file named main.db, adds that folder's name to the caller's vector.
 * FindMessengerAccounts starts this walk at the Skype folder under %APPDATA%.
 */
#include "AccountScan.h"

#include <windows.h>

#include "FindHandle.h"

namespace {

std::wstring AccountName(std::wstring folderName) {
    // Only a final '#' changes: "bob#" gives "bob.", and an empty name stays empty.
    if (!folderName.empty() && folderName.back() == L'#') folderName.back() = L'.';
    return folderName;
}

}  // namespace

void ScanForAccounts(const std::wstring& folderName, const std::wstring& parentPath,
                     std::vector<std::wstring>& accounts) {
    const std::wstring path = parentPath + L"\\" + folderName;
    WIN32_FIND_DATAW entry;
    FindHandle search(FindFirstFileW((path + L"\\*").c_str(), &entry));
    if (!search.Valid()) return;
    do {
        const std::wstring name = entry.cFileName;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Skipping names that begin with '.' also skips the "." and ".." entries. The
            // subfolder's own name becomes folderName, so an account is named after the innermost
            // folder holding main.db.
            if (!name.empty() && name[0] != L'.') ScanForAccounts(name, path, accounts);
        } else if (name == L"main.db") {
            accounts.push_back(AccountName(folderName));
        }
    } while (FindNextFileW(search.Get(), &entry));
}

std::vector<std::wstring> FindMessengerAccounts() {
    std::vector<std::wstring> accounts;
    wchar_t appData[32768];
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", appData, 32768);
    // Zero means the variable is missing; 32768 or more means it did not fit the buffer. In both
    // cases nothing is scanned.
    if (length > 0 && length < 32768) ScanForAccounts(L"Skype", appData, accounts);
    return accounts;
}

#pragma once
#include <string>
#include <vector>

// The messenger accounts below a folder: every folder that holds a file named
// exactly "main.db", named after that folder with a final "#" read as ".".
// Folders whose names begin with "." are not entered; a folder that cannot be
// listed is skipped. Names are kept exactly (wide), in the file system's
// order; a name found in two places is listed twice.
void ScanForAccounts(const std::wstring& folderName, const std::wstring& parentPath,
                     std::vector<std::wstring>& accounts);

// The accounts below "%APPDATA%\Skype"; none without the variable.
std::vector<std::wstring> FindMessengerAccounts();

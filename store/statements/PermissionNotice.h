#pragma once
#include <string>

// A user's "Allow history" choice could not be written and was rolled back:
// `code` is the SQLite result of the statement (or the commit) that failed.
// Tells the user which file and why, and that the history of `shownName`
// stays as it was (`stillKept`), in the words of the store's other notices.
// Damage was told as damage by the statement that met it, so a damage code
// tells nothing more. Call it holding none of the store's locks.
void TellPermissionNotWritten(int code, const std::wstring& shownName, bool stillKept);

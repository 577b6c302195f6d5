#pragma once
#include <string>

// A user's history permission choice could not be written and was rolled
// back: `code` is the SQLite result of the statement (or the commit) that
// failed. Tells the user which file and why, in the words of the store's
// other notices, then `outcome`: what stays as it was. Damage was told as
// damage by the statement that met it, so a damage code tells nothing more.
// Call it holding none of the store's locks.
void TellPermissionNotWritten(int code, const std::wstring& outcome);

// The outcome of one conversation's choice: its history stays kept or not.
std::wstring PermissionUnchanged(const std::wstring& shownName, bool stillKept);

#pragma once
#include <string>

// The two paths the plug-in object settles for the store; readers get copies.
std::wstring GetDbPath();
void SetDbPath(const std::wstring& path);
std::wstring GetSqliteFolder();

// Remembers `folder` as the SQLite library folder when folder + "sqlite3.dll"
// exists; otherwise shows "File not found: <path>" and keeps the old folder.
void CheckSqliteLibrary(const std::wstring& folder);

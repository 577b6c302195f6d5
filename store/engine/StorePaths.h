#pragma once
#include <functional>
#include <string>

// The two paths the plug-in object settles for the store; readers get copies.
std::wstring GetDbPath();
void SetDbPath(const std::wstring& path);
std::wstring GetSqliteFolder();
// The account's messenger database main.db, which the server's mirror reads:
// named in what the user is told about it.
std::wstring GetMessengerDbPath();
void SetMessengerDbPath(const std::wstring& path);

// Remembers `folder` as the SQLite library folder when folder + "sqlite3.dll"
// exists; otherwise keeps the old folder and tells "File not found: <path>"
// through `tell`, or, without one, in a message box on the calling thread.
void CheckSqliteLibrary(const std::wstring& folder, const std::function<void(const std::wstring& text)>& tell = {});

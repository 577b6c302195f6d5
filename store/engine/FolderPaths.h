#pragma once
#include <string>

// A drive path (C:\...) or a network one (\\server\...): the only
// folders sqlite3.dll is loaded from.
bool IsAbsolutePath(const std::wstring& path);

// folder + file, with a separator between them when the folder lacks one.
std::wstring JoinFolderFile(const std::wstring& folder, const std::wstring& file);

/*
 * Path helpers for the library loader, taking either slash as a separator.
 */
#include "FolderPaths.h"

bool IsAbsolutePath(const std::wstring& path) {
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    // "C:\x" passes here; drive-relative "C:x" and "bin\" do not.
    if (path.size() >= 3 && path[1] == L':' && separator(path[2])) return true;
    return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

std::wstring JoinFolderFile(const std::wstring& folder, const std::wstring& file) {
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder + file;
    return folder + L"\\" + file;
}

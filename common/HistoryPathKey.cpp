#include "HistoryPathKey.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>

namespace {

// The full path in upper case.
std::wstring NormalisedPath(const std::wstring& path) {
    std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length =
        full.empty() ? 0 : GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        full = path;
    else
        full.resize(length);
    if (!full.empty()) CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    return full;
}

}  // namespace

// A path cannot go into a name as it is (backslashes, length): FNV-1a over
// its normalised UTF-16 units.
std::wstring HistoryPathKey(const std::wstring& path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t unit : NormalisedPath(path)) {
        hash ^= static_cast<std::uint16_t>(unit);
        hash *= 1099511628211ull;
    }
    wchar_t text[17] = {};
    std::swprintf(text, 17, L"%016llx", static_cast<unsigned long long>(hash));
    return text;
}

/*
 * Every call opens the INI file through the Win32 private-profile functions; each write is
 * followed by a flush of the system's cached copy.
 */
#include "IniFile2.h"

#include <algorithm>
#include <vector>

namespace {
constexpr DWORD kValueChars = 10000;
}

IniFile2::IniFile2(std::wstring path, int /*mode*/) : m_path(std::move(path)) {}

std::wstring IniFile2::GetString(const std::wstring& section, const std::wstring& key,
                                 const std::wstring& defaultValue) {
    // With a 10000-character buffer the API returns at most 9999 characters and a null; the string
    // is built up to that null.
    std::vector<wchar_t> buffer(kValueChars, L'\0');
    GetPrivateProfileStringW(section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(), kValueChars,
                             m_path.c_str());
    return buffer.data();
}

int IniFile2::WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    const BOOL written = WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), m_path.c_str());
    Flush();
    return written;
}

int IniFile2::DeleteSection(const std::wstring& section) {
    // A null key removes the whole section.
    const BOOL deleted = WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, m_path.c_str());
    Flush();
    return deleted;
}

DWORD IniFile2::GetSection(const std::wstring& section, std::span<wchar_t> buffer) {
    // An empty span returns 0 without calling the API; otherwise the size passed is capped at
    // 0x7FFF.
    if (buffer.empty()) return 0;
    const DWORD size = static_cast<DWORD>(std::min<size_t>(buffer.size(), kMaxSectionChars));
    return GetPrivateProfileSectionW(section.c_str(), buffer.data(), size, m_path.c_str());
}

// All-null arguments ask the system to flush its cached copy of this file.
void IniFile2::Flush() { WritePrivateProfileStringW(nullptr, nullptr, nullptr, m_path.c_str()); }

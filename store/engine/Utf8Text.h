#pragma once
#include <string>

// UTF-16 <-> UTF-8 for the SQLite calls that take narrow text.
std::string Utf16ToUtf8(const std::wstring& text);
std::wstring Utf8ToUtf16(const std::string& text);

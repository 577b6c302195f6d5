#pragma once
#include <string>
#include <string_view>

// UTF-16 <-> UTF-8, for SQLite calls and trace lines that take narrow text.
// Empty text (or text too long for the system call) gives empty text.
std::string Utf16ToUtf8(std::wstring_view text);
std::wstring Utf8ToUtf16(std::string_view text);

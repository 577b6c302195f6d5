/*
 * Converts between UTF-16 and UTF-8 with the Windows code-page calls, each in two passes: the
 * first measures the output, the second fills a string of exactly that size.
 */
#include "Utf8Conversion.h"

#include <windows.h>

#include <climits>

std::string Utf16ToUtf8(std::wstring_view text) {
    // The system calls take an int length, so longer text is refused; passing the length
    // explicitly means no terminator is read or written, and none is counted in size.
    if (text.empty() || text.size() > INT_MAX) return {};
    const int length = static_cast<int>(text.size());
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring Utf8ToUtf16(std::string_view text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    const int length = static_cast<int>(text.size());
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size);
    return out;
}

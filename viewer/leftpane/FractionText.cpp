/*
 * Writes shares with std::to_chars at six significant digits and reads them with std::from_chars,
 * so neither depends on the locale.
 */
#include "FractionText.h"

#include <charconv>

std::wstring FormatFraction(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::wstring(buffer, result.ptr);
}

double ParseFraction(const std::wstring& text) {
    std::string narrow;
    size_t start = 0;
    while (start < text.size() && (text[start] == L' ' || text[start] == L'\t')) ++start;
    for (size_t i = start; i < text.size(); ++i) {
        // Reading stops at the first non-ASCII character, and from_chars takes only the leading
        // number, so "0.35x" reads as 0.35.
        if (text[i] > 0x7f) break;
        narrow += static_cast<char>(text[i]);
    }
    double value = 0;
    const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (result.ec != std::errc()) return 0;
    return value;
}

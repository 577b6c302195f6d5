/*
 * Decodes UTF-8 into UTF-16 wide text by hand. DecodeUtf8 reads each lead byte, gets its count of
 * following bytes from FollowingBytes, combines their low six bits into a code point and hands it
 * to Append, which writes one unit or a surrogate pair. Encoding goes the other way through
 * Utf16ToUtf8.
 */
#include "Utf8Text.h"

#include "Utf8Conversion.h"

#include <windows.h>

namespace {

// Bytes that follow a lead byte, or -1 for a byte that cannot start one.
int FollowingBytes(unsigned char lead) {
    if (lead < 0x80) return 0;
    if (lead < 0xC0) return -1;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    if (lead < 0xF8) return 3;
    if (lead < 0xFC) return 4;
    return 5;
}

void Append(std::wstring& out, char32_t codePoint) {
    if (codePoint > 0x10FFFF) {
        // A four-byte lead from 0xF5 to 0xF7 can give a value past the last code point; it becomes
        // U+FFFD.
        out += L'\xFFFD';
    } else if (codePoint > 0xFFFF) {
        // Example: U+1F600 less 0x10000 is 0xF600, whose high ten bits give 0xD83D and low ten
        // bits 0xDE00.
        codePoint -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
        out += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
        out += static_cast<wchar_t>(codePoint);
    }
}

}  // namespace

std::wstring DecodeUtf8(std::string_view text) {
    if (const auto zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int following = FollowingBytes(lead);
        if (following < 0) break;
        if (i + 1 + static_cast<std::size_t>(following) > text.size()) break;
        if (following == 0) {
            out += static_cast<wchar_t>(lead);
        } else if (following <= 3) {
            // 0x3F>>following keeps only the lead's payload bits: for C3 A9 that is 0x03, then
            // (0x03<<6)|0x29 is 0xE9.
            char32_t codePoint = lead & (0x3F >> following);
            for (int k = 1; k <= following; ++k) {
                codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            }
            Append(out, codePoint);
        }
        // Sequences with four or five following bytes reach no branch above, so they are stepped
        // over whole without output.
        i += 1 + static_cast<std::size_t>(following);
    }
    return out;
}

std::string EncodeUtf8(std::wstring_view text) { return Utf16ToUtf8(text); }

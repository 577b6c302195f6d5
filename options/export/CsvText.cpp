#include "CsvText.h"

#include <windows.h>

#include "Utf8Conversion.h"

std::wstring EscapeCsvQuotes(std::wstring_view text) {
    std::wstring escaped;
    escaped.reserve(text.size() + 2);
    for (wchar_t c : text) {
        escaped += c;
        if (c == L'"') escaped += L'"';
    }
    return escaped;
}

CsvSeparator MakeCsvSeparator(std::wstring_view separator) {
    return {std::wstring(separator), Utf16ToUtf8(separator)};
}

CsvSeparator ReadListSeparator() {
    const int length = GetLocaleInfoW(0, LOCALE_SLIST, nullptr, 0);
    if (length > 0) {
        std::wstring text(static_cast<size_t>(length), L'\0');
        if (GetLocaleInfoW(0, LOCALE_SLIST, text.data(), length) == length) {
            text.resize(text.find(L'\0'));
            return MakeCsvSeparator(text);
        }
    }
    return MakeCsvSeparator(L",");
}

namespace {

void AppendByte(std::string& out, unsigned value) { out += static_cast<char>(value); }

// The text between double quotes as UTF-8, each double quote doubled: what
// EscapeCsvQuotes and a UTF-8 conversion give, without the copies (a lone
// surrogate becomes U+FFFD, as the system's conversion makes it).
void AppendQuoted(std::string& out, std::wstring_view text) {
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned c = text[i];
        if (c < 0x80) {
            AppendByte(out, c);
            if (c == '"') out += '"';
        } else if (c < 0x800) {
            AppendByte(out, 0xC0 | (c >> 6));
            AppendByte(out, 0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            const unsigned point = 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned>(text[++i]) - 0xDC00);
            AppendByte(out, 0xF0 | (point >> 18));
            AppendByte(out, 0x80 | ((point >> 12) & 0x3F));
            AppendByte(out, 0x80 | ((point >> 6) & 0x3F));
            AppendByte(out, 0x80 | (point & 0x3F));
        } else {
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
            AppendByte(out, 0xE0 | (c >> 12));
            AppendByte(out, 0x80 | ((c >> 6) & 0x3F));
            AppendByte(out, 0x80 | (c & 0x3F));
        }
    }
    out += '"';
}

}  // namespace

void AppendCsvMessage(std::string& out, const CsvSeparator& separator, std::string_view dateUtf8,
                      std::wstring_view sender, std::wstring_view text) {
    out += dateUtf8;
    out += separator.utf8;
    AppendQuoted(out, sender);
    out += "\r\n";
    out += separator.utf8;
    AppendQuoted(out, text);
    out += "\r\n";
}

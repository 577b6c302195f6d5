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

// The text between double quotes as UTF-8, each double quote doubled: what
// EscapeCsvQuotes and a UTF-8 conversion give, without the copies (a lone
// surrogate becomes U+FFFD, as the system's conversion makes it). Written
// through a pointer into room made once: a UTF-16 unit never takes more
// than three bytes (a doubled quote two, a pair four for its two units).
void AppendQuoted(std::string& out, std::wstring_view text) {
    const size_t at = out.size();
    out.resize(at + text.size() * 3 + 2);
    char* to = out.data() + at;
    *to++ = '"';
    const wchar_t* from = text.data();
    const wchar_t* const end = from + text.size();
    while (from != end) {
        unsigned c = *from++;
        if (c < 0x80) {
            *to++ = static_cast<char>(c);
            if (c == '"') *to++ = '"';
        } else if (c < 0x800) {
            *to++ = static_cast<char>(0xC0 | (c >> 6));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDBFF && from != end && *from >= 0xDC00 && *from <= 0xDFFF) {
            const unsigned point = 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned>(*from++) - 0xDC00);
            *to++ = static_cast<char>(0xF0 | (point >> 18));
            *to++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            *to++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (point & 0x3F));
        } else {
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
            *to++ = static_cast<char>(0xE0 | (c >> 12));
            *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    *to++ = '"';
    out.resize(static_cast<size_t>(to - out.data()));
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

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

void AppendQuoted(std::string& out, std::wstring_view text) {
    out += '"';
    out += Utf16ToUtf8(EscapeCsvQuotes(text));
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

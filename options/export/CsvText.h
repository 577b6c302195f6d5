#pragma once
#include <string>
#include <string_view>

// The text of the CSV export file: UTF-8, two lines per message, each ended
// by CR LF; names and texts in double quotes with every double quote inside
// doubled.

// A copy of the text with every double quote doubled.
std::wstring EscapeCsvQuotes(std::wstring_view text);

// The field separator, as wide text and as UTF-8.
struct CsvSeparator {
    std::wstring wide;
    std::string utf8;
};

// The list separator of the user's locale (LOCALE_SLIST); "," when it
// cannot be read.
CsvSeparator ReadListSeparator();
CsvSeparator MakeCsvSeparator(std::wstring_view separator);

// Appends one message's two lines to `out`:
//   date SEP "sender" CR LF
//   SEP "text" CR LF
// The date is written as it comes (already UTF-8).
void AppendCsvMessage(std::string& out, const CsvSeparator& separator, std::string_view dateUtf8,
                      std::wstring_view sender, std::wstring_view text);

// The byte-order mark the file starts with.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

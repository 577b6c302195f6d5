#include "CsvText.h"

#include <gtest/gtest.h>

#include "Utf8Conversion.h"

namespace {

TEST(EscapeCsvQuotesTest, DoublesEveryDoubleQuote) {
    const struct {
        std::wstring text;
        std::wstring escaped;
    } cases[] = {
        {L"", L""},
        {L"plain, with ; separators", L"plain, with ; separators"},
        {L"\"", L"\"\""},
        {L"say \"hi\"", L"say \"\"hi\"\""},
        {L"\"\"\"", L"\"\"\"\"\"\""},
        {L"it's 'single'", L"it's 'single'"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeCsvQuotes(c.text), c.escaped);
}

TEST(AppendCsvMessageTest, WritesTwoQuotedLinesInUtf8) {
    std::string out = "before|";
    AppendCsvMessage(out, MakeCsvSeparator(L";"), "2017-07-05 14:03:09", L"Zo\u00eb \"Z\"",
                     L"line one\nline two \u20ac \"quoted\"");
    EXPECT_EQ(out,
              "before|2017-07-05 14:03:09;\"Zo\xC3\xAB \"\"Z\"\"\"\r\n"
              ";\"line one\nline two \xE2\x82\xAC \"\"quoted\"\"\"\r\n");

    out.clear();
    AppendCsvMessage(out, MakeCsvSeparator(L","), "", L"", L"");
    EXPECT_EQ(out, ",\"\"\r\n,\"\"\r\n");
}

TEST(AppendCsvMessageTest, EncodesAsEscapeCsvQuotesAndTheSystemConversionDo) {
    const std::wstring texts[] = {
        L"",
        L"plain \"q\"",
        L"\u00e9\u07ff\u0800\u20ac\uffff",
        L"\U0001F600 smile",       // a surrogate pair
        L"lone \xD800 high",       // a high surrogate without its low one
        L"lone \xDC00 low",
        std::wstring(1, L'\xD83D'),  // a high surrogate at the end
        L"\xD83D\"",                // a high surrogate before a quote
        L"\U0001F600",               // a pair and nothing else
        std::wstring(300, L'"'),     // the most bytes a quote takes
        std::wstring(300, L'\u20ac'), // the most bytes a unit takes
    };
    const CsvSeparator separator = MakeCsvSeparator(L",");
    for (const std::wstring& text : texts) {
        std::string out;
        AppendCsvMessage(out, separator, "", L"", text);
        EXPECT_EQ(out, ",\"\"\r\n,\"" + Utf16ToUtf8(EscapeCsvQuotes(text)) + "\"\r\n") << testing::PrintToString(text);
    }
}

}  // namespace

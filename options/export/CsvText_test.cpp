#include "CsvText.h"

#include <gtest/gtest.h>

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

}  // namespace

/*
 * Unit tests for the text helpers: SQL quoting and numbers, reading the leading integer of a
 * column text, UTF-8 decoding, the Unix-time-to-date conversion, select building, the row
 * collectors and the conversion of column texts to variants by kind.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ColumnKinds.h"
#include "OleDate.h"
#include "QueryText.h"
#include "RowCollectors.h"
#include "Utf8SqlText.h"
#include "Utf8Text.h"

TEST(SqlText, QuotesTextAndWritesNumbersInDigits) {
    EXPECT_EQ(QuoteSqlText(""), "''");
    EXPECT_EQ(QuoteSqlText("O'Brien"), "'O''Brien'");
    // The injected quote is doubled, so the whole input stays one SQL literal.
    EXPECT_EQ(QuoteSqlText("x'); drop table Users; --"), "'x''); drop table Users; --'");
    EXPECT_EQ(SqlNumber(-1234567890123), "-1234567890123");
}

// Leading blanks and a sign are read, reading stops at the first non-digit, text without digits
// gives 0, and values beyond the 64-bit range clamp to its limits.
TEST(SqlText, LeadingIntegerReadsWhatSqliteHandsOver) {
    struct Case {
        const char* text;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"42abc", 42},
        {"-7", -7},
        {" 15", 15},
        {"1431715959000", 1431715959000},
        {"3.9", 3},
        {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999", std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases) EXPECT_EQ(LeadingInteger(c.text), c.expected) << c.text;
}

// Malformed input ends decoding at the bad byte, except five- and six-byte lead sequences, which
// are skipped whole; a zero byte also ends it.
TEST(Utf8Text, DecodeUtf8FollowsItsRules) {
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"ascii", "Hello", L"Hello"},
        {"two bytes", "\xC3\xA9t\xC3\xA9", L"\x00E9t\x00E9"},
        {"Thai letter", "\xE0\xB8\x81", L"\x0E01"},
        {"surrogate pair", "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
        {"stray continuation byte ends it", "A\x80" "B", L"A"},
        {"cut-short sequence ends it", "A\xE0\xB8", L"A"},
        {"five-byte sequence is skipped", "A\xF8\x88\x80\x80\x80" "B", L"AB"},
        {"six-byte sequence is skipped", "A\xFC\x84\x80\x80\x80\x80" "B", L"AB"},
        {"stops at a zero", std::string("ab\0cd", 5), L"ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.name;
    // Encoding then decoding must give back the same wide text, surrogate pair included.
    EXPECT_EQ(DecodeUtf8(EncodeUtf8(L"Z\x00FCrich \x0E01 \xD83D\xDE00")), L"Z\x00FCrich \x0E01 \xD83D\xDE00");
}

// One day of 86400 seconds moves the result by exactly 1.0 and 43200 by 0.5; the fixed 0.125 is
// three hours out of 24.
TEST(OleDate, UnixTimeToDateLiesThreeHoursAfterThePlainConversion) {
    EXPECT_DOUBLE_EQ(UnixTimeToDate(0), 25569.125);
    EXPECT_DOUBLE_EQ(UnixTimeToDate(86400), 25570.125);
    EXPECT_DOUBLE_EQ(UnixTimeToDate(43200), 25569.625);
    EXPECT_DOUBLE_EQ(UnixTimeToDate(-86400), 25568.125);
}

TEST(QueryText, BuildsSelects) {
    struct Case {
        std::vector<std::string> columns, tables, conditions;
        std::string expected;
    };
    const Case cases[] = {
        {{"id"}, {}, {"x = 1"}, ""},
        {{}, {"T"}, {}, "select * from T "},
        {{"identity"}, {"[main].[Participants]"}, {"convo_id = 12"},
         "select identity from [main].[Participants] where convo_id = 12 "},
        {{"a", "b"}, {"T", "U"}, {"a = 1", "b = 2"}, "select a, b from T, U where a = 1 and b = 2 "},
    };
    for (const Case& c : cases) {
        QueryText query;
        query.Set(c.columns, c.tables, c.conditions);
        std::string text = "prefix:";
        // Build appends to the text it is given, so the prefix must survive.
        query.Build(text);
        EXPECT_EQ(text, "prefix:" + c.expected);
    }
}

TEST(RowCollectors, ShapeRowsScalarsAndLists) {
    char one[] = "1", two[] = "two";
    char* withNull[] = {one, nullptr, two};
    char* names[] = {one, one, one};

    DbRows rows;
    // The three arguments mimic an sqlite3_exec callback: column count, values and names.
    RowsCollector(&rows, 3, withNull, names);
    EXPECT_EQ(rows, (DbRows{{"1", "", "two"}}));

    std::string scalar = "before";
    ScalarCollector(&scalar, 3, withNull, names);
    EXPECT_EQ(scalar, "1");
    char* nullFirst[] = {nullptr};
    ScalarCollector(&scalar, 1, nullFirst, names);
    // A NULL first value or no columns at all gives "0", overwriting what was there.
    EXPECT_EQ(scalar, "0");
    scalar = "x";
    ScalarCollector(&scalar, 0, nullptr, nullptr);
    EXPECT_EQ(scalar, "0");

    std::vector<std::string> list{"a"};
    ListCollector(&list, 3, withNull, names);
    // The list grows at its end and skips the NULL value.
    EXPECT_EQ(list, (std::vector<std::string>{"a", "1", "two"}));
}

TEST(ColumnKinds, TextsBecomeValuesByKind) {
    winlib::Variant integer = ColumnValue("42", KindInteger);
    EXPECT_EQ(integer.vt, VT_I4);
    EXPECT_EQ(integer.lVal, 42);
    // NULL columns arrive as the empty text, which must read as 0.
    EXPECT_EQ(ColumnValue("", KindInteger).lVal, 0);  // NULL arrives as the empty text

    winlib::Variant text = ColumnValue("\xC3\xA9t\xC3\xA9", KindText);
    ASSERT_EQ(text.vt, VT_BSTR);
    EXPECT_STREQ(text.bstrVal, L"\x00E9t\x00E9");

    winlib::Variant date = ColumnValue("86400", KindDate);
    ASSERT_EQ(date.vt, VT_DATE);
    // Date columns hold Unix seconds, so 86400 gives the same 25570.125 as the conversion test.
    EXPECT_DOUBLE_EQ(date.date, 25570.125);

    EXPECT_EQ(ColumnValue("2", KindBool).boolVal, VARIANT_TRUE);
    EXPECT_EQ(ColumnValue("0", KindBool).boolVal, VARIANT_FALSE);
    // Any nonzero number is true; text without digits counts as 0 and so false.
    EXPECT_EQ(ColumnValue("abc", KindBool).boolVal, VARIANT_FALSE);
}

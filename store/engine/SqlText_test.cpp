/*
 * Tests the SQL text helpers: the id condition for zero, one and several ids, decimal formatting
 * up to the int limits, and that a digit-grouping global locale never reaches a MakeCLocaleStream
 * stream. A round-trip test creates a table in a file in a temporary folder and opens the store on
 * it. It then inserts, selects and deletes each quoted value in turn.
 */
#include "SqlText.h"

#include <gtest/gtest.h>

#include <climits>
#include <locale>

#include "EngineTestSupport.h"
#include "HistoryDb.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "TempDir.h"

namespace {

TEST(MakeIdCondition, FormsByNumberOfIds) {
    struct Case {
        std::vector<int> ids;
        std::wstring expected;
    };
    const Case cases[] = {
        {{}, L""},
        {{5}, L"=5"},
        {{5, 6}, L" in(5,6)"},
        {{-1, 1234567, 0}, L" in(-1,1234567,0)"},
    };
    for (const Case& c : cases) EXPECT_EQ(MakeIdCondition(c.ids), c.expected);
}

TEST(FormatDecimal, PlainDecimalDigits) {
    const std::pair<int, std::wstring> cases[] = {
        {0, L"0"}, {-5, L"-5"}, {1234567, L"1234567"}, {INT_MAX, L"2147483647"}, {INT_MIN, L"-2147483648"}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(FormatDecimal(value), expected);
}

// A global locale that groups digits must not reach SQL text.
struct GroupingPunct : std::numpunct<wchar_t> {
    wchar_t do_thousands_sep() const override { return L'.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(MakeCLocaleStream, NumbersIgnoreTheGlobalLocale) {
    // The global locale groups with '.' only until it is restored below. Every call that must
    // ignore it runs first, and the asserts come after, so a failing assert cannot leave the
    // changed locale in force.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
    std::wostringstream grouped;
    grouped << 1234567;
    std::wostringstream stream = MakeCLocaleStream();
    stream << 1234567;
    const std::wstring condition = MakeIdCondition({1234567, 7654321});
    std::locale::global(previous);

    ASSERT_EQ(grouped.str(), L"1.234.567") << "the test's locale must group";
    EXPECT_EQ(stream.str(), L"1234567");
    EXPECT_EQ(condition, L" in(1234567,7654321)");
}

// Text goes into SQL through QuoteSqlText and comes back unchanged, whatever
// it holds; nothing in it runs as SQL.
TEST(QuoteSqlText, TextValuesSurviveTheRoundTrip) {
    std::wstring longText;
    // 20000 repeats, each with a quote and a non-ASCII letter, give a long value with many quotes
    // to double.
    for (int i = 0; i < 20000; ++i) longText += L"it's \u00e9 ";
    const std::wstring values[] = {
        L"",
        L"O'Brien",
        L"''",
        L"'",
        L"x'); drop table names; --",
        L"Zo\u00eb \u65e5\u672c \U0001F600",
        longText,
    };
    testsupport::TempDir dir;
    testsupport::ExecuteHistorySql(dir.File(L"tovralin.db"), L"create table names(name text)");
    enginetest::OpenStore store(dir.File(L"tovralin.db"));
    for (const std::wstring& value : values) {
        SCOPED_TRACE(value.size());
        ASSERT_EQ(RunQuery(L"insert into names values(" + QuoteSqlText(value) + L")", nullptr, nullptr), 0);
        // The marker stays when no row matches, so a value that did not come back unchanged fails
        // the next check.
        std::wstring found = L"<none>";
        RunQuery(L"select name from names where name = " + QuoteSqlText(value), RowToText, &found);
        EXPECT_TRUE(found == value);
        RunQuery(L"delete from names", nullptr, nullptr);
    }
    // The value that reads like a drop statement went in as plain text, so the table still exists
    // after every insert.
    int tables = 0;
    RunQuery(L"select count(*) from sqlite_master where name = 'names'", RowToInt, &tables);
    EXPECT_EQ(tables, 1);
}

TEST(QuoteSqlText, DoublesEveryQuoteInsideSingleQuotes) {
    EXPECT_EQ(QuoteSqlText(L"a'b''c"), L"'a''b''''c'");
    EXPECT_EQ(QuoteSqlText(L""), L"''");
}

}  // namespace

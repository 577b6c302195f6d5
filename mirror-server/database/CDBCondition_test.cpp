/*
 * Checks CDBCondition's two outputs against tables of cases: the SQL text each condition writes,
 * and whether Matches accepts a given cached value. The helpers build integer, wide-text, NULL and
 * double variants; the last two are made by setting the variant's type and field directly. Each
 * case carries its expected result. The matching cases also carry a name, which is printed when
 * one fails.
 */
#include "CDBCondition.h"

#include <gtest/gtest.h>

namespace {

winlib::Variant Int(long value) { return winlib::Variant(value); }
winlib::Variant Text(const wchar_t* text) { return winlib::Variant(std::wstring_view(text)); }
winlib::Variant Null() {
    winlib::Variant v;
    v.vt = VT_NULL;
    return v;
}
// A double set directly, so 1.5 must come out of ToSql as exactly "1.5".
winlib::Variant Real(double value) {
    winlib::Variant v;
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

}  // namespace

TEST(CDBCondition, WritesItselfAsSql) {
    struct Case {
        CDBCondition condition;
        std::string expected;
    };
    // The list constructor borrows these vectors, so they must outlive the cases array that holds
    // the conditions.
    const std::vector<std::string> names{"a", "b"};
    const std::vector<std::string> quoted{"o'neil", "J\xC3\xB6rg"};
    const std::vector<std::string> none;
    // The text containing "or 1=1 --" stays inside one literal, because its quote is doubled.
    // Numbers and the real 1.5 are written without quotes.
    const Case cases[] = {
        {CDBCondition("convo_id", CDBCondition::Equal, Int(12)), "convo_id = 12"},
        {CDBCondition("c", CDBCondition::Less, Int(-3)), "c < -3"},
        {CDBCondition("c", CDBCondition::Greater, Int(3)), "c > 3"},
        {CDBCondition("c", CDBCondition::LessOrEqual, Int(3)), "c <= 3"},
        {CDBCondition("c", CDBCondition::GreaterOrEqual, Real(1.5)), "c >= 1.5"},
        {CDBCondition("rank", CDBCondition::NotEqual, Int(7)), "rank != 7"},
        {CDBCondition("name", CDBCondition::Equal, Text(L"O'Brien")), "name = 'O''Brien'"},
        {CDBCondition("name", CDBCondition::Equal, Text(L"x' or 1=1 --")), "name = 'x'' or 1=1 --'"},
        {CDBCondition("skypename", names), "skypename in ( 'a', 'b')"},
        {CDBCondition("skypename", quoted), "skypename in ( 'o''neil', 'J\xC3\xB6rg')"},
        {CDBCondition("skypename", none), "skypename in ()"},
    };
    // Each condition goes through the returning ToSql overload, which starts from an empty string.
    for (const Case& c : cases) EXPECT_EQ(c.condition.ToSql(), c.expected);
}

TEST(CDBCondition, MatchesCachedValues) {
    // The list holds UTF-8 texts, some non-ASCII. The wide values below must match them once
    // encoded, including one that no ANSI code page conversion would carry.
    const std::vector<std::string> list{"bob", "J\xC3\xB6rg", "\xE0\xB8\x81"};
    struct Case {
        const char* name;
        CDBCondition condition;
        winlib::Variant value;
        bool expected;
    };
    // NULL against NULL fails every ordered operator but passes Equal. A text against an integer
    // fails Equal and passes NotEqual, since SameVariant demands the same type.
    const Case cases[] = {
        {"3 < 5", CDBCondition("c", CDBCondition::Less, Int(5)), Int(3), true},
        {"5 < 5", CDBCondition("c", CDBCondition::Less, Int(5)), Int(5), false},
        {"6 > 5", CDBCondition("c", CDBCondition::Greater, Int(5)), Int(6), true},
        {"NULL > NULL", CDBCondition("c", CDBCondition::Greater, Null()), Null(), false},
        {"NULL < NULL", CDBCondition("c", CDBCondition::Less, Null()), Null(), false},
        {"text order", CDBCondition("c", CDBCondition::Less, Text(L"banana")), Text(L"apple"), true},
        {"5 = 5", CDBCondition("c", CDBCondition::Equal, Int(5)), Int(5), true},
        {"'5' = 5 differ in type", CDBCondition("c", CDBCondition::Equal, Int(5)), Text(L"5"), false},
        {"NULL = NULL", CDBCondition("c", CDBCondition::Equal, Null()), Null(), true},
        {"NULL = 5", CDBCondition("c", CDBCondition::Equal, Int(5)), Null(), false},
        {"5 <= 5", CDBCondition("c", CDBCondition::LessOrEqual, Int(5)), Int(5), true},
        {"6 <= 5", CDBCondition("c", CDBCondition::LessOrEqual, Int(5)), Int(6), false},
        {"4 >= 5", CDBCondition("c", CDBCondition::GreaterOrEqual, Int(5)), Int(4), false},
        {"5 >= 5", CDBCondition("c", CDBCondition::GreaterOrEqual, Int(5)), Int(5), true},
        {"'5' != 5", CDBCondition("c", CDBCondition::NotEqual, Int(5)), Text(L"5"), true},
        {"5 != 5", CDBCondition("c", CDBCondition::NotEqual, Int(5)), Int(5), false},
        {"in list", CDBCondition("c", list), Text(L"bob"), true},
        {"not in list", CDBCondition("c", list), Text(L"Bob"), false},
        {"in list, accented", CDBCondition("c", list), Text(L"J\x00F6rg"), true},
        {"in list, outside the ANSI code page", CDBCondition("c", list), Text(L"\x0E01"), true},
        {"only text is in a list", CDBCondition("c", list), Int(1), false},
    };
    // The case name is streamed into the failure message so the failing row can be told apart.
    for (const Case& c : cases) EXPECT_EQ(c.condition.Matches(c.value), c.expected) << c.name;
}

/*
 * Tests the number and text conversions: integer and double formatting, leading-number parsing,
 * and multibyte conversion. The CommaDecimalLocale fixture puts the process into a German locale
 * for one test. Its tests show output still uses a point and the process locale is left as it was.
 * Parsing cases cover white space, signs, partial text, overflow and the values the readers turn
 * down.
 */
#include "NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cstdio>
#include <string>

namespace {

// Puts the process into a locale with a decimal comma for one test.
class CommaDecimalLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // The test fails outright when the locale is not installed, rather than passing without a
        // decimal comma in force.
        ASSERT_NE(std::setlocale(LC_ALL, "German_Germany.1252"), nullptr);
        wchar_t probe[16];
        std::swprintf(probe, 16, L"%.1f", 1.5);
        ASSERT_EQ(std::wstring(probe), L"1,5") << "the locale must really use a decimal comma";
    }
    // Every later test starts again in the classic locale.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST(NumberText, IntegersToText) {
    EXPECT_EQ(IntToWString(0), L"0");
    EXPECT_EQ(IntToWString(-13), L"-13");
    EXPECT_EQ(IntToWString(1234567), L"1234567");
    EXPECT_EQ(IntToWString(INT_MIN), L"-2147483648");
    EXPECT_EQ(IntToText(700), L"700");
    EXPECT_EQ(LongToWString(4278190080u), L"4278190080");
    // -(2^53 + 1) has no exact double, so this proves the integer path never goes through floating
    // point.
    EXPECT_EQ(Int64ToText(-9007199254740993LL), L"-9007199254740993");
    EXPECT_EQ(ULongToText(4294967295ul), L"4294967295");
    EXPECT_EQ(UIntToText(0xFFFFFFFFu), L"4294967295");
    EXPECT_EQ(BoolToText(true), L"1");
    EXPECT_EQ(BoolToText(false), L"0");
}

TEST(NumberText, DoublesToText) {
    struct Case {
        double value;
        const wchar_t* sixDigits;
        const wchar_t* fifteenDecimals;
    } cases[] = {
        {0.6, L"0.6", L"0.600000000000000"},
        {1234.5678, L"1234.57", L"1234.567800000000034"},
        {-0.1, L"-0.1", L"-0.100000000000000"},
        {1234567.0, L"1.23457e+06", L"1234567.000000000000000"},
        {0.0000001, L"1e-07", L"0.000000100000000"},
        {0.0, L"0", L"0.000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DoubleToWString(c.value), c.sixDigits) << c.value;
        EXPECT_EQ(DoubleToText(c.value), c.fifteenDecimals) << c.value;
    }
}

TEST(NumberText, TextToIntTakesTheLeadingNumber) {
    struct Case {
        const wchar_t* text;
        int expected;
    } cases[] = {
        {L"12ab", 12}, {L"ab", 0},    {L"", 0},          {L"-13", -13},        {L"  42", 42},
        {L"+7", 7},    {L"3.9", 3},   {L"- 5", 0},       {L"2147483647", INT_MAX},
        // Too big for an int: no number rather than a clamped one.
        {L"99999999999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text), c.expected) << c.text;
}

TEST(NumberText, TextToBoolIsTrueOnlyForOne) {
    struct Case {
        const wchar_t* text;
        bool expected;
    } cases[] = {
        {L"1", true},  {L" 1", true},  {L"1abc", true}, {L"01", true},  {L"true", false},
        {L"0", false}, {L"2", false},  {L"-1", false},  {L"", false},   {L"yes", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToBool(c.text), c.expected) << c.text;
}

TEST(NumberText, TextToDoubleTakesTheLeadingNumber) {
    struct Case {
        const wchar_t* text;
        double expected;
    } cases[] = {
        {L"0.6", 0.6}, {L" -2.5x", -2.5}, {L".25", 0.25}, {L"+1e3", 1000.0},
        {L"1,5", 1.0}, {L"abc", 0.0},     {L"", 0.0},     {L"inf", 0.0},    {L"nan", 0.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TextToDouble(c.text), c.expected) << c.text;
}

TEST_F(CommaDecimalLocale, ConversionsKeepThePoint) {
    EXPECT_EQ(DoubleToWString(1.5), L"1.5");
    EXPECT_EQ(DoubleToText(1.5), L"1.500000000000000");
    EXPECT_DOUBLE_EQ(TextToDouble(L"1.5"), 1.5);
    EXPECT_EQ(IntToWString(1234567), L"1234567");
    EXPECT_EQ(TextToInt(L"1234567"), 1234567);
}

TEST_F(CommaDecimalLocale, DoubleToTextLeavesTheProcessLocaleAlone) {
    // Switching the process-wide locale here would race with the viewer
    // thread, which formats dates in the user's locale.
    DoubleToText(2.25);
    DoubleToWString(2.25);
    // LC_NUMERIC must still name the German locale after both formatting calls.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "German_Germany.1252");
}

TEST(NumberText, NarrowToWideUsesTheCurrentCodePage) {
    EXPECT_EQ(NarrowToWide("abc"), L"abc");
    EXPECT_EQ(NarrowToWide(""), L"");
    // Only LC_CTYPE governs mbstowcs, so only that category is switched.
    ASSERT_NE(std::setlocale(LC_CTYPE, "German_Germany.1252"), nullptr);
    // 0x80 is the euro sign in code page 1252, 0xE4 a-umlaut.
    std::wstring converted = NarrowToWide("\x80\xE4!");
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(converted, L"\u20AC\u00E4!");
    EXPECT_EQ(converted.size(), 3u) << "no trailing terminators in the string";
}

}  // namespace

/*
 * Tests the user locale name by handing it to the C runtime, and checks the month tables against
 * the names Windows gives for the user's locale. It also covers out-of-range indexes and an
 * unknown name.
 */
#include "MonthNames.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <clocale>

namespace {

const wchar_t* const kTwoDigits[12] = {L"01", L"02", L"03", L"04", L"05", L"06",
                                       L"07", L"08", L"09", L"10", L"11", L"12"};

TEST(GetUserLocaleName, IsAcceptedByTheRuntime) {
    std::wstring name = GetUserLocaleName();
    EXPECT_NE(name.find(L'_'), std::wstring::npos) << testing::PrintToString(name);
    EXPECT_NE(_wsetlocale(LC_ALL, name.c_str()), nullptr) << testing::PrintToString(name);
    // _wsetlocale changed the process locale; this puts it back to "C".
    std::setlocale(LC_ALL, "C");
}

TEST(MonthNames, TablesHoldTheUserLocaleNames) {
    InitMonthNames();
    std::setlocale(LC_ALL, "C");
    for (int i = 0; i < 12; ++i) {
        wchar_t expected[128] = {};
        // LOCALE_SMONTHNAME1 to LOCALE_SMONTHNAME12 are consecutive constants, so adding i selects
        // month i + 1.
        ASSERT_NE(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + i, expected, 128), 0);
        EXPECT_EQ(GetMonthName(i), expected) << i;

        auto month = FindMonthByName(expected);
        ASSERT_TRUE(month.has_value()) << i;
        EXPECT_EQ(month->number, i + 1);
        EXPECT_EQ(month->twoDigits, kTwoDigits[i]);
    }
    EXPECT_EQ(GetMonthName(-1), L"");
    EXPECT_EQ(GetMonthName(12), L"");
    EXPECT_FALSE(FindMonthByName(L"Smarch").has_value());
}

}  // namespace

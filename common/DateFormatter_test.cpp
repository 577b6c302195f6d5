/*
 * Tests DateFormatter under a fixed Japan zone, comparing its text with Windows month names from
 * GetLocaleInfoW and with wcsftime under the process-wide locale. The fixture puts TZ and the C
 * locale back after each test, so a test that sets the process locale cannot leak it.
 */
#include "DateFormatter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <thread>

#include "DateText.h"
#include "MonthNames.h"

namespace {

// 2024-03-10 14:00:00 in Japan (UTC+9, no daylight saving).
constexpr std::int64_t kAfternoonJapan = 1710046800;
constexpr LCID kGerman = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);

class JapanZone : public testing::Test {
protected:
    void SetUp() override {
        // JST-9 is nine hours east of UTC with no summer time, so kAfternoonJapan reads 14:00 on
        // 10 March 2024 on any machine.
        _putenv_s("TZ", "JST-9");
        _tzset();
        std::setlocale(LC_ALL, "C");
    }
    void TearDown() override {
        _putenv("TZ=");
        _tzset();
        std::setlocale(LC_ALL, "C");
    }
};

std::wstring MonthName(LCID locale, int month) {
    wchar_t name[128] = {};
    // LOCALE_SMONTHNAME1 to 12 are consecutive, so month 3 picks LOCALE_SMONTHNAME3; a failed
    // lookup leaves the zero-filled buffer, giving empty text.
    GetLocaleInfoW(locale, LOCALE_SMONTHNAME1 + month - 1, name, 128);
    return name;
}

using DateFormatterTest = JapanZone;

TEST_F(DateFormatterTest, NamedLocaleFormatsAsTheRuntimeWouldUnderThatLocale) {
    DateFormatter german(L"German_Germany.1252");
    ASSERT_TRUE(german.HasNamedLocale());
    EXPECT_EQ(german.LongDate(kAfternoonJapan), L"10 " + MonthName(kGerman, 3) + L" 2024");

    // The same text the process-wide locale gives, which the formatter
    // never sets.
    std::tm local{};
    ASSERT_TRUE(ToLocalTime(kAfternoonJapan, local));
    // The process locale is set only after the formatter's text is taken, and reset to "C" before
    // the comparison.
    ASSERT_NE(std::setlocale(LC_ALL, "German_Germany.1252"), nullptr);
    wchar_t date[64] = {}, time[64] = {};
    std::wcsftime(date, 64, L"%x", &local);
    std::wcsftime(time, 64, L"%X", &local);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(german.DateAndTime(kAfternoonJapan), std::wstring(date) + L" " + time);
}

TEST_F(DateFormatterTest, UnknownOrEmptyNamesFallBackToTheClassicLocale) {
    // An empty name, a name the run time does not know and a non-ASCII name each fall back to "C",
    // whose %x is MM/DD/YY.
    for (const wchar_t* name : {L"", L"Klingon_Qonos.1252", L"Germ\u00e4n"}) {
        DateFormatter formatter(name);
        EXPECT_FALSE(formatter.HasNamedLocale());
        EXPECT_EQ(formatter.DateAndTime(kAfternoonJapan), L"03/10/24 14:00:00");
        EXPECT_EQ(formatter.LongDate(kAfternoonJapan), L"10 March 2024");
    }
}

TEST_F(DateFormatterTest, TimesWithoutLocalTimeGiveEmptyText) {
    DateFormatter formatter(L"");
    // One time far before year 0 and one far past year 3000: ToLocalTime fails on both, so every
    // method returns empty.
    for (std::int64_t time : {-400000000000LL, 40000000000000LL}) {
        EXPECT_EQ(formatter.DateAndTime(time), L"") << time;
        EXPECT_EQ(formatter.LongDate(time), L"") << time;
        EXPECT_EQ(formatter.FormatLocal(time, L"%Y"), L"") << time;
    }
}

TEST_F(DateFormatterTest, UserDatesLeaveTheProcessLocaleAlone) {
    EXPECT_EQ(FormatLongDate(kAfternoonJapan), L"10 " + MonthName(LOCALE_USER_DEFAULT, 3) + L" 2024");
    EXPECT_EQ(UserDateFormatter().FormatLocal(kAfternoonJapan, L"%B"), MonthName(LOCALE_USER_DEFAULT, 3));
    InitMonthNames();
    EXPECT_EQ(GetMonthName(2), MonthName(LOCALE_USER_DEFAULT, 3));
    // None of the calls above may leave the process locale changed from the "C" that SetUp chose.
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST_F(DateFormatterTest, TwoLocalesOnTwoThreadsDoNotMix) {
    DateFormatter german(L"German_Germany.1252");
    DateFormatter classic(L"");
    const std::wstring germanText = german.LongDate(kAfternoonJapan);
    const std::wstring classicText = classic.LongDate(kAfternoonJapan);
    // The texts must differ, or the check below could not see one thread's locale reach the other.
    ASSERT_NE(germanText, classicText);
    int germanWrong = 0, classicWrong = 0;
    std::thread other([&] {
        for (int i = 0; i < 500; ++i) germanWrong += german.LongDate(kAfternoonJapan) != germanText;
    });
    for (int i = 0; i < 500; ++i) classicWrong += classic.LongDate(kAfternoonJapan) != classicText;
    other.join();
    EXPECT_EQ(germanWrong, 0);
    EXPECT_EQ(classicWrong, 0);
}

}  // namespace

/*
 * Checks DaysAgoLabel at each boundary under a fixed clock, and checks that dated labels step back
 * by calendar days in Berlin across both clock changes. Month names come from GetLocaleInfoW, so
 * the expectations follow the user's locale. Each test sets the C runtime locale back to "C" at
 * its end.
 */
#include "DaysAgoLabel.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <clocale>

#include "SeamFakes.h"
#include "StoreTestSupport.h"

namespace {

TEST(DaysAgoLabel, Periods) {
    statementstest::UseWindowsTimeZone();
    testsupport::FixedClock clock(1730116800);  // 2024-10-28 12:00 UTC
    wchar_t october[64] = {};
    // The expected dates use whatever October name the user locale gives.
    ASSERT_NE(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME10, october, 64), 0);
    struct Case {
        std::int64_t days;
        std::wstring expected;
    };
    // The boundaries: 0 or less is "Today", 7 is the last dated label, 30 is the last "week" and
    // 365 the last "month".
    const Case cases[] = {
        {-2, L"Today"},
        {0, L"Today"},
        {1, L"Yesterday"},
        {2, std::wstring(L"26 ") + october + L" 2024"},
        {7, std::wstring(L"21 ") + october + L" 2024"},
        {8, L"Older than 1 week"},
        {30, L"Older than 1 week"},
        {31, L"Older than 1 month"},
        {365, L"Older than 1 month"},
        {366, L"Older than 1 year"},
    };
    for (const Case& c : cases) EXPECT_EQ(DaysAgoLabel(c.days), c.expected) << c.days;
    // Sets the C runtime locale back to "C" so later tests do not start from whatever this test
    // left.
    std::setlocale(LC_ALL, "C");
}

TEST(DaysAgoLabel, DatesStepByCalendarDaysAcrossAClockChange) {
    statementstest::UseWindowsTimeZone();
    ASSERT_TRUE(statementstest::IsBerlinTimeZone()) << "run with KELVARIN_WINE_TZ=Europe/Berlin";
    wchar_t march[64] = {};
    wchar_t october[64] = {};
    ASSERT_NE(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME3, march, 64), 0);
    ASSERT_NE(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME10, october, 64), 0);
    // 2026-03-29 has 23 hours in Berlin, 2026-10-25 has 25.
    struct Case {
        std::int64_t now;
        std::int64_t days;
        std::wstring expected;
        const char* what;
    };
    // Each "now" lies within an hour of local midnight next to a 23- or 25-hour day. Steps of 24
    // hours from there would land a day off.
    const Case cases[] = {
        {1774823400, 2, std::wstring(L"28 ") + march + L" 2026", "Mon 30 Mar 00:30, after the short day"},
        {1774823400, 7, std::wstring(L"23 ") + march + L" 2026", "Mon 30 Mar 00:30, a week back"},
        {1774737000, 2, std::wstring(L"26 ") + march + L" 2026", "Sat 28 Mar 23:30, before the short day"},
        {1792967400, 2, std::wstring(L"23 ") + october + L" 2026", "Sun 25 Oct 23:30, the long day"},
        {1793053800, 3, std::wstring(L"23 ") + october + L" 2026", "Mon 26 Oct 23:30, after the long day"},
    };
    // One clock serves every case and is reset per case with Set.
    testsupport::FixedClock clock(0);
    for (const Case& c : cases) {
        clock.Set(c.now);
        EXPECT_EQ(DaysAgoLabel(c.days), c.expected) << c.what;
    }
    std::setlocale(LC_ALL, "C");
}

}  // namespace

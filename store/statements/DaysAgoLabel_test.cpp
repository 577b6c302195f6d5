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
    ASSERT_NE(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME10, october, 64), 0);
    struct Case {
        std::int64_t days;
        std::wstring expected;
    };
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
    std::setlocale(LC_ALL, "C");
}

}  // namespace

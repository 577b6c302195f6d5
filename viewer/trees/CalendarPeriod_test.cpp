/*
 * Checks the period bounds against known Berlin times, including the summer-time days, and checks
 * which season image each month gets.
 */
#include "CalendarPeriod.h"

#include <gtest/gtest.h>

#include "StoreTestSupport.h"

namespace {

// Takes a four-digit year and a month from 1 to 12, as written in the cases. tm_isdst -1 leaves
// summer time to the conversion.
std::tm Date(int year, int month, int day, int hour = 0, int minute = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return t;
}

class CalendarPeriodTest : public testing::Test {
protected:
    // The expected seconds hold only in Berlin time, so any other zone skips the test instead of
    // failing it.
    void SetUp() override {
        statementstest::UseWindowsTimeZone();
        if (!statementstest::IsBerlinTimeZone()) GTEST_SKIP() << "needs KELVARIN_WINE_TZ=Europe/Berlin";
    }
};

TEST_F(CalendarPeriodTest, PeriodsEndAtTheNextCalendarStartAcrossSummerTime) {
    struct Case {
        const char* name;
        int level;
        std::tm date;
        std::int64_t start;
        std::int64_t end;
    };
    // Each case gives Unix seconds for the period's start and for the next period's start. A date
    // inside a year or on a later day must still give the bounds of its whole period.
    const Case cases[] = {
        {"year 2024", kCalendarYear, Date(2024, 1, 1), 1704063600, 1735686000},
        {"a year item's date inside the year", kCalendarYear, Date(2024, 8, 17, 13, 5), 1704063600, 1735686000},
        {"October 2024 has 31 days and 25 hours more", kCalendarMonth, Date(2024, 10, 1), 1727733600, 1730415600},
        {"December rolls into January", kCalendarMonth, Date(2023, 12, 24), 1701385200, 1704063600},
        {"the spring day has 23 hours", kCalendarDay, Date(2024, 3, 31, 12), 1711839600, 1711922400},
        {"the autumn day has 25 hours", kCalendarDay, Date(2024, 10, 27), 1729980000, 1730070000},
        {"a conversation covers its day", kCalendarConversation, Date(2024, 7, 2, 0, 30), 1719871200, 1719957600},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PeriodStartTime(c.level, c.date), c.start) << c.name;
        EXPECT_EQ(PeriodEndTime(c.level, c.date), c.end) << c.name;
    }
}

TEST(CalendarMonthImageTest, SeasonsPickTheImage) {
    // Indexed by month from 0; December shares winter with January and February.
    const int expected[12] = {2, 2, 3, 3, 3, 1, 1, 1, 4, 4, 4, 2};
    for (int month = 0; month < 12; ++month) EXPECT_EQ(MonthImage(month), expected[month]) << month;
}

}  // namespace

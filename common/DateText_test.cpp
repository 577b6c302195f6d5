/*
 * Tests DateText's day counting and date text under fixed zones: LocalZone is given a TZ per scope
 * and FixedClock the time seams::CurrentUnixTime gives, each table case naming the moment it
 * checks. The clock-change tests use Wine's own zone and first check that it is Europe/Berlin,
 * from a July time that reads two hours ahead of UTC.
 */
#include "DateText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

#include "LocalZone.h"
#include "SeamFakes.h"

namespace {

constexpr std::int64_t kDay = 86400;
// 2024-03-10 00:00:00 in Japan (UTC+9, no daylight saving).
constexpr std::int64_t kMidnightJapan = 1709996400;

using testsupport::LocalZone;

struct DaysCase {
    std::int64_t now;
    std::int64_t time;
    std::int64_t expected;
    const char* what;
};

TEST(DaysSince, CountsLocalDaysBackFromTheEndOfToday) {
    LocalZone japan("JST-9");
    const std::int64_t noon = kMidnightJapan + 12 * 3600;
    // 23:59:59 on 10 March, the latest moment still counted as today.
    const std::int64_t lastSecond = kMidnightJapan + kDay - 1;
    // Tomorrow's midnight is after today, so DaysSince takes EndOfToday: a difference of 0 stays
    // 0; noon two days ahead gives -86400-43200, which truncates toward zero to -1.
    const DaysCase cases[] = {
        {noon, noon, 0, "now"},
        {noon, noon - 3 * 3600, 0, "earlier today"},
        {noon, kMidnightJapan, 0, "today's midnight belongs to today"},
        {noon, kMidnightJapan - 1, 1, "last second of yesterday"},
        {noon, noon - kDay, 1, "one day ago"},
        {noon, kMidnightJapan - kDay, 1, "yesterday's midnight"},
        {noon, kMidnightJapan - kDay - 1, 2, "last second of the day before"},
        {noon, kMidnightJapan + kDay, 0, "tomorrow's midnight"},
        {noon, noon + 2 * kDay, -1, "two days ahead"},
        {kMidnightJapan, kMidnightJapan, 0, "now, exactly at midnight"},
        {kMidnightJapan, kMidnightJapan - kDay, 1, "one day ago, exactly at midnight"},
        {kMidnightJapan, kMidnightJapan + 2 * kDay, -1, "two days ahead, at midnight"},
        {kMidnightJapan + 1, kMidnightJapan + 1 + 2 * kDay, -1, "two days ahead, just after midnight"},
        {lastSecond, lastSecond, 0, "now, last second of the day"},
        {lastSecond, lastSecond - kDay, 1, "one day ago, last second of the day"},
        {lastSecond, lastSecond + 2 * kDay, -1, "two days ahead, last second of the day"},
    };
    testsupport::FixedClock clock(0);
    for (const auto& c : cases) {
        clock.Set(c.now);
        // Times are cast to 32 bits as DaysSince takes them; every time here fits.
        EXPECT_EQ(DaysSince(static_cast<std::uint32_t>(c.time)), c.expected) << c.what;
    }
}

TEST(DaysSince, TheDayBoundaryFollowsTheLocalZone) {
    // 2024-03-10 03:00 UTC: noon on the 10th in Japan, 22:00 on the 9th in
    // New York (fixed UTC-5 here). The time is 06:00 UTC on the 9th.
    const std::int64_t now = 1710039600;
    // 06:00 UTC on the 9th is 15:00 on the 9th in Japan, yesterday there, and 01:00 on the 9th in
    // New York, still today.
    const std::uint32_t time = 1709964000;
    testsupport::FixedClock clock(now);
    {
        LocalZone japan("JST-9");
        EXPECT_EQ(DaysSince(time), 1);
    }
    {
        LocalZone newYork("EST5");
        EXPECT_EQ(DaysSince(time), 0);
    }
}

TEST(DaysSince, DaysWithAClockChangeCountAsOneDay) {
    // Wine's zone, with its summer time: the test runner starts this
    // program in Europe/Berlin, where 2026-03-29 has 23 hours and
    // 2026-10-25 has 25.
    _putenv("TZ=");
    _tzset();
    // Without summer time in effect, the cases below would not land on the clock changes.
    ASSERT_EQ(FormatDateTime(1782907200), L"2026-07-01 14:00:00") << "run with KELVARIN_WINE_TZ=Europe/Berlin";
    // Fri 27 Mar 23:30 to Mon 30 Mar 00:30 is exactly 48 hours, two days of seconds, yet three
    // local dates apart, and DaysSince counts the dates; Sat 23:30 to Sun 00:30 on the long day is
    // one hour yet one date.
    const DaysCase cases[] = {
        {1774737000, 1774695600, 0, "Sat 28 Mar 23:30, before the short day: noon that day"},
        {1774737000, 1774738800, 0, "Sat 28 Mar 23:30: tomorrow's midnight"},
        {1774737000, 1774864800, -1, "Sat 28 Mar 23:30: Monday noon, after the short day"},
        {1774823400, 1774650600, 3, "Mon 30 Mar 00:30, after the short day: Fri 27 Mar 23:30"},
        {1774823400, 1774567800, 3, "Mon 30 Mar 00:30: Fri 27 Mar 00:30"},
        {1774819800, 1774737000, 1, "Sun 29 Mar 23:30, the short day: Sat 23:30"},
        {1792881000, 1792877400, 1, "Sun 25 Oct 00:30, the long day: Sat 24 Oct 23:30"},
        {1792881000, 1792881000, 0, "Sun 25 Oct 00:30: now"},
        {1793012400, 1792794600, 2, "Mon 26 Oct noon, after the long day: Sat 24 Oct 00:30"},
        {1792967400, 1792791000, 2, "Sun 25 Oct 23:30, the long day: Fri 23 Oct 23:30"},
    };
    testsupport::FixedClock clock(0);
    for (const auto& c : cases) {
        clock.Set(c.now);
        EXPECT_EQ(DaysSince(static_cast<std::uint32_t>(c.time)), c.expected) << c.what;
    }
}

TEST(StartOfLocalDayBefore, IsTheLocalMidnightThatDaysSinceCountsFrom) {
    struct Case {
        const char* zone;  // none: Wine's zone, Europe/Berlin with its summer time
        std::int64_t now;
        int days;
        std::int64_t expected;
        const char* what;
    };
    const Case cases[] = {
        {"JST-9", kMidnightJapan + 12 * 3600, 0, kMidnightJapan, "Japan: today"},
        {"JST-9", kMidnightJapan + 12 * 3600, 1, kMidnightJapan - kDay, "Japan: yesterday"},
        {"JST-9", kMidnightJapan + 12 * 3600, 365, 1678460400, "Japan: 2023-03-11, across 29 February"},
        {"EST5", 1710039600, 0, 1709960400, "New York at 22:00, already the next UTC day: today"},
        {"EST5", 1710039600, 365, 1678424400, "New York at 22:00: 2023-03-10"},
        {nullptr, 1774823400, 1, 1774738800, "Berlin Mon 30 Mar 00:30: the short day's midnight"},
        {nullptr, 1774823400, 2, 1774652400, "Berlin Mon 30 Mar 00:30: Sat 28 Mar, before the short day"},
        {nullptr, 1792967400, 0, 1792879200, "Berlin Sun 25 Oct 23:30, the long day: its midnight in summer time"},
        {nullptr, 1792967400, 1, 1792792800, "Berlin Sun 25 Oct 23:30: Sat 24 Oct"},
    };
    testsupport::FixedClock clock(0);
    for (const Case& c : cases) {
        // A null zone keeps Wine's own zone, so those cases check the Berlin precondition first.
        LocalZone zone(c.zone);
        if (!c.zone) {
            ASSERT_EQ(FormatDateTime(1782907200), L"2026-07-01 14:00:00") << "run with KELVARIN_WINE_TZ=Europe/Berlin";
        }
        clock.Set(c.now);
        // The start must itself count as days back and the second before it as one more, which
        // pins it to the first second of that local day.
        const std::int64_t start = StartOfLocalDayBefore(c.days);
        EXPECT_EQ(start, c.expected) << c.what;
        EXPECT_EQ(DaysSince(static_cast<std::uint32_t>(start)), c.days) << c.what;
        EXPECT_EQ(DaysSince(static_cast<std::uint32_t>(start - 1)), c.days + 1) << c.what;
    }
}

TEST(FormatDateTime, LocalTime) {
    LocalZone japan("JST-9");
    EXPECT_EQ(FormatDateTime(0), L"1970-01-01 09:00:00");
    EXPECT_EQ(FormatDateTime(1710046800), L"2024-03-10 14:00:00");
    // A time far before year 0 has no local time, so the text is empty.
    EXPECT_EQ(FormatDateTime(-400000000000LL), L"");
}

TEST(LocalDateTimeText, GivesFormatDateTimesTextForEveryTimeInAnyOrder) {
    // Repeats, a local midnight between two seconds, the same time of day a
    // day later, a time without a local time in between, the last year the
    // C library reaches: whatever came before, the text is FormatDateTime's.
    const std::int64_t times[] = {kMidnightJapan - 1, kMidnightJapan - 1, kMidnightJapan, kMidnightJapan + kDay,
                                  kMidnightJapan, -400000000000LL, kMidnightJapan, 0, 32535215999LL, kMidnightJapan};
    for (const char* zone : {"JST-9", "EST5"}) {
        LocalZone local(zone);
        LocalDateTimeText text;
        for (const std::int64_t time : times) {
            // FormatDateTime is the reference for each time; one LocalDateTimeText is reused
            // across all, so its kept second must never reach a different time's text.
            const std::wstring expected = FormatDateTime(time);
            const std::optional<std::string_view> made = text.Text(time);
            // Where FormatDateTime gives nothing, Text must give no value either, even right after
            // a valid time was kept.
            if (expected.empty()) {
                EXPECT_FALSE(made) << zone << " " << time;
            } else {
                ASSERT_TRUE(made) << zone << " " << time;
                // The 19 narrow characters are widened one by one; they are ASCII digits and
                // separators.
                EXPECT_EQ(std::wstring(made->begin(), made->end()), expected) << zone << " " << time;
            }
        }
    }
}

TEST(FormatLongDate, DayMonthNameYearInTheUserLocale) {
    LocalZone japan("JST-9");
    wchar_t march[128] = {};
    // March's name in the user's default locale, the name the user formatter's long date must
    // hold.
    ASSERT_NE(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME3, march, 128), 0);
    std::wstring text = FormatLongDate(1710046800);
    // The process locale is put back to "C" before comparing, as the formatter tests' fixture
    // does.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(text, std::wstring(L"10 ") + march + L" 2024");
}

}  // namespace

// The calendar in a zone with summer time: this program runs in Central
// European time (see CMakeLists.txt).
#include "CalendarStatements.h"

#include <gtest/gtest.h>

#include <vector>

#include "LocalDates.h"
#include "StoreTestSupport.h"

namespace {

using statementstest::OpenedHistory;

// Local midnights.
constexpr std::int64_t kMidnight2023Dec31 = 1703977200;
constexpr std::int64_t kMidnight2024Jul01 = 1719784800;
constexpr std::int64_t kMidnight2024Oct27 = 1729980000;  // a day of 25 hours
// 1730070000 - 1729980000 = 90000 seconds, the 25 hours of the day on which the clocks go back.
constexpr std::int64_t kMidnight2024Oct28 = 1730070000;

// Messages (skype_id, conversation, UTC time -> local time):
//   1  one   2023-12-31 22:30 -> 2023-12-31 23:30 CET (the oldest: winter)
//   2  one   2023-12-31 23:30 -> 2024-01-01 00:30 CET
//   3  one   2024-03-31 00:30 -> 2024-03-31 01:30 CET
//   4  one   2024-02-29 12:00 -> deleted
//   5  one   2024-06-30 22:30 -> 2024-07-01 00:30 CEST
//   6  two   2024-10-27 00:30 -> 2024-10-27 02:30 CEST
//   7  three 2024-10-27 22:30 -> 2024-10-27 23:30 CET
constexpr std::int64_t kTimes[] = {0, 1704061800, 1704065400, 1711845000, 1709208000,
                                   1719786600, 1729989000, 1730068200};

// Each test gets a Berlin-zone history holding three conversations and the seven messages listed
// above, with message 4 the only deleted one.
class CalendarTest : public testing::Test {
protected:
    void SetUp() override {
        // The zone is set before any local time is computed; the assertion stops the test rather
        // than compare against another zone's midnights.
        statementstest::UseWindowsTimeZone();
        ASSERT_TRUE(statementstest::IsBerlinTimeZone())
            << "run through ctest, which starts this program in Europe/Berlin (KELVARIN_WINE_TZ)";
        std::wstring sql =
            L"insert into Conversations (skype_id, identity, displayname, type) values "
            L"(1, 'one', 'One', 1), (2, 'two', 'Two', 1), (3, 'three', 'Three', 2);"
            L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, isdeleted) values ";
        // Index 0 is unused, so conversations[id] and kTimes[id] line up with the message
        // skype_id.
        const int conversations[] = {0, 1, 1, 1, 1, 1, 2, 3};
        for (int id = 1; id <= 7; ++id) {
            // Builds one multi-row insert: rows after the first get a leading comma, message 4
            // gets isdeleted 1 and the others NULL; every message has sender 1.
            sql += (id > 1 ? L", ('m', " : L"('m', ") + std::to_wstring(conversations[id]) + L", 1, " +
                   std::to_wstring(id) + L", " + std::to_wstring(kTimes[id]) + (id == 4 ? L", 1)" : L", NULL)");
        }
        // The conversation insert and the message insert go in one call, separated by their
        // semicolons.
        m_history.Execute(sql + L";");
    }

    // Opened with SchemaOnly content, unlike PopulatedCalendarTest; SetUp supplies the rows.
    OpenedHistory m_history{OpenedHistory::Content::SchemaOnly};
};

// Only the year is set, counted from 1900: Year(2024) gives tm_year 124 and every other field 0.
std::tm Year(int year) {
    std::tm date{};
    date.tm_year = year - 1900;
    return date;
}

// Months are 0-based as in tm: Month(2024, 6) is July 2024, with tm_mday still 0.
std::tm Month(int year, int month) {
    std::tm date = Year(year);
    date.tm_mon = month;
    return date;
}

// Turns result dates back into calendar years so that whole lists compare at once.
std::vector<int> Years(const std::vector<std::tm>& dates) {
    std::vector<int> years;
    for (const auto& d : dates) years.push_back(d.tm_year + 1900);
    return years;
}

// Checks that each month entry keeps the input's year and its zero day, then returns only the
// months.
std::vector<int> Months(const std::vector<std::tm>& dates, int year) {
    std::vector<int> months;
    for (const auto& d : dates) {
        EXPECT_EQ(d.tm_year + 1900, year);
        EXPECT_EQ(d.tm_mday, 0);
        months.push_back(d.tm_mon);
    }
    return months;
}

// Checks the year and month of each entry and returns the days in result order.
std::vector<int> Days(const std::vector<std::tm>& dates, int year, int month) {
    std::vector<int> days;
    for (const auto& d : dates) {
        EXPECT_EQ(d.tm_year + 1900, year);
        EXPECT_EQ(d.tm_mon, month);
        days.push_back(d.tm_mday);
    }
    return days;
}

TEST_F(CalendarTest, LocalMidnightsFollowSummerTime) {
    std::tm july{};
    july.tm_year = 124;
    july.tm_mon = 6;
    july.tm_mday = 1;
    july.tm_isdst = 0;  // ignored: the zone decides
    EXPECT_EQ(LocalTimeOf(july), kMidnight2024Jul01);
    // One local day after 27 October is 90000 seconds later, not 86400.
    EXPECT_EQ(AddLocalDays(kMidnight2024Oct27, 1), kMidnight2024Oct28);
    // Going back from 1 July lands exactly 86400 seconds earlier: 30 June has no clock change.
    EXPECT_EQ(AddLocalDays(kMidnight2024Jul01, -1), kMidnight2024Jul01 - 86400);
}

TEST_F(CalendarTest, YearsNewestFirstByLocalDate) {
    struct Case {
        std::vector<int> conversations;
        std::vector<int> expected;
    };
    // Message 2 is 2023 in UTC and 2024 locally.
    const Case cases[] = {{{}, {2024, 2023}}, {{2}, {2024}}, {{1, 3}, {2024, 2023}}, {{9}, {}}};
    for (const Case& c : cases) {
        std::vector<std::tm> dates;
        SelectMessageYears(c.conversations, dates);
        EXPECT_EQ(Years(dates), c.expected) << testing::PrintToString(c.conversations);
        // Every field but the year stays 0, as the header promises.
        for (const auto& d : dates) EXPECT_TRUE(d.tm_mon == 0 && d.tm_mday == 0 && d.tm_hour == 0);
    }
}

TEST_F(CalendarTest, YearsOfMoreConversationsThanOneCompoundSelectHolds) {
    // SQLite allows 500 terms in one compound select; "All Contacts" can
    // show thousands of conversations.
    std::vector<int> many;
    // 1200 ids that name no conversation plus the real 1 and 3; the result must match the
    // two-conversation case.
    for (int id = 1000; id < 2200; ++id) many.push_back(id);
    many.push_back(1);
    many.push_back(3);
    std::vector<std::tm> dates;
    SelectMessageYears(many, dates);
    EXPECT_EQ(Years(dates), (std::vector<int>{2024, 2023}));
}

TEST_F(CalendarTest, MonthsNewestFirstByLocalDate) {
    struct Case {
        int year;
        std::vector<int> conversations;
        std::vector<int> expected;
    };
    // For {2, 3}, messages 6 and 7 both fall in October, month 9; 2023 holds only message 1, 23:30
    // on 31 December.
    const Case cases[] = {
        // July by its summer offset (winter's would say June); no February
        // (its only message is deleted).
        {2024, {}, {9, 6, 2, 0}},
        {2024, {1}, {6, 2, 0}},
        {2024, {2, 3}, {9}},
        {2023, {}, {11}},
        {2022, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::tm> dates;
        SelectMessageMonths(Year(c.year), c.conversations, dates);
        EXPECT_EQ(Months(dates, c.year), c.expected) << c.year << " " << testing::PrintToString(c.conversations);
    }
}

TEST_F(CalendarTest, DaysNewestFirstByLocalDate) {
    struct Case {
        int year;
        int month;
        std::vector<int> conversations;
        std::vector<int> expected;
    };
    // In the last case conversation 1 has no October message, so the filter leaves no days.
    const Case cases[] = {
        {2024, 6, {}, {1}},    // 00:30 summer time on 1 July, the first second of the month included
        {2024, 0, {}, {1}},
        {2023, 11, {}, {31}},  // December rolls over into the next year's January
        {2024, 9, {}, {27}},   // both messages of the long day
        {2024, 2, {}, {31}},
        {2024, 1, {}, {}},     // only a deleted message
        {2024, 9, {1}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::tm> dates;
        SelectMessageDays(Month(c.year, c.month), c.conversations, dates);
        EXPECT_EQ(Days(dates, c.year, c.month), c.expected) << c.year << "-" << c.month + 1;
    }
}

TEST_F(CalendarTest, ConversationsOfALocalDay) {
    struct Case {
        std::int64_t dayStart;
        std::vector<int> conversations;
        ConversationMap expected;
    };
    // The map values are (type, display name); the 28th finds nothing because message 7 at 23:30
    // belongs to the 27th and nothing comes later.
    const Case cases[] = {
        // 25 hours: 23:30 on 27 October is still that day.
        {kMidnight2024Oct27, {}, {{2, {1, L"Two"}}, {3, {2, L"Three"}}}},
        {kMidnight2024Oct27, {3}, {{3, {2, L"Three"}}}},
        {kMidnight2024Jul01, {}, {{1, {1, L"One"}}}},
        {kMidnight2023Dec31, {}, {{1, {1, L"One"}}}},
        {kMidnight2024Oct28, {}, {}},
    };
    for (const Case& c : cases) {
        ConversationMap found;
        SelectConversationsOfDay(c.conversations, c.dayStart, found);
        EXPECT_EQ(found, c.expected) << c.dayStart;
    }
}

TEST_F(CalendarTest, ConversationByMessageTime) {
    // Both outputs start with sentinel values, so an unmatched time shows `out` left untouched.
    TextAndInt found{L"unchanged", -5};
    SelectConversationByTimestamp(kTimes[7], found);
    EXPECT_EQ(found, (TextAndInt{L"Three", 2}));
    TextAndInt deleted{L"unchanged", -5};
    // Message 4's time matches only a deleted message, which the query filters out.
    SelectConversationByTimestamp(kTimes[4], deleted);
    EXPECT_EQ(deleted, (TextAndInt{L"unchanged", -5}));
}

TEST_F(CalendarTest, NeighbourQueries) {
    // One second after message 1 finds message 2; message 1's own time finds itself, so the bound
    // is inclusive.
    EXPECT_EQ(SelectFirstMessageTimeSince({}, kTimes[1] + 1), kTimes[2]);
    EXPECT_EQ(SelectFirstMessageTimeSince({}, kTimes[1]), kTimes[1]);
    // Starting just before deleted message 4 in February, conversation 1's next shown message is
    // 3, on 31 March.
    EXPECT_EQ(SelectFirstMessageTimeSince({1}, kTimes[4] - 1), kTimes[3]) << "the deleted one is skipped";
    EXPECT_EQ(SelectFirstMessageTimeSince({2}, 0), kTimes[6]);
    // Past message 7, the newest, the result is 0.
    EXPECT_EQ(SelectFirstMessageTimeSince({}, kTimes[7] + 1), 0);
}

// Uses the history's default content, whose conversations 12 and 13 the test below reads, in the
// same Berlin zone.
class PopulatedCalendarTest : public testing::Test {
protected:
    void SetUp() override {
        statementstest::UseWindowsTimeZone();
        ASSERT_TRUE(statementstest::IsBerlinTimeZone());
    }
    OpenedHistory m_history;
};

TEST_F(PopulatedCalendarTest, NightsAroundMidnightInSummer) {
    // Nights of 1 to 10 July: 23:30 and 00:30 local each, so days 1 to 11.
    std::vector<std::tm> dates;
    // July is Month(2024, 6); the result runs newest first, from day 11 down to 1.
    SelectMessageDays(Month(2024, 6), {12}, dates);
    EXPECT_EQ(Days(dates, 2024, 6), (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    std::vector<std::tm> years;
    SelectMessageYears({13}, years);
    EXPECT_TRUE(years.empty()) << "deleted messages make no year";
}

// No OpenedHistory here, so every calendar query runs without a store: the lists stay empty and
// the first time since 0 is 0.
TEST(CalendarClosed, WithoutStoreEverythingIsEmpty) {
    std::vector<std::tm> dates;
    SelectMessageYears({}, dates);
    SelectMessageMonths(Year(2024), {}, dates);
    SelectMessageDays(Month(2024, 0), {}, dates);
    EXPECT_TRUE(dates.empty());
    EXPECT_EQ(SelectFirstMessageTimeSince({}, 0), 0);
}

}  // namespace

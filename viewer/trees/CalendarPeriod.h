#pragma once
#include <cstdint>
#include <ctime>
#include <vector>

// The calendar tree's items and the periods they stand for, apart from the
// tree window so the date rules are tested without one.

enum CalendarLevel { kCalendarYear = 0, kCalendarMonth = 1, kCalendarDay = 2, kCalendarConversation = 3 };

// What every real calendar item carries: its level, the start of its period
// (a conversation item: its day) and the conversations it covers.
struct CalendarItem {
    int level = kCalendarYear;
    std::tm date{};
    std::vector<int> conversationIds;
};

// The first moment of the period of `level` that holds `date`: 1 January
// for a year, the 1st for a month, midnight for a day or a conversation.
std::tm PeriodStart(int level, const std::tm& date);

// Local times of the period's start and of the next period's start, by
// calendar fields, so days of 23 or 25 hours and months of any length come
// out right. A conversation item covers its day. -1 when the C library
// cannot place the date.
std::int64_t PeriodStartTime(int level, const std::tm& date);
std::int64_t PeriodEndTime(int level, const std::tm& date);

// The image of a month item: winter, spring, summer or autumn.
int MonthImage(int month);

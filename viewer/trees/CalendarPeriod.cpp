/*
 * Turns a date into the calendar period of a tree level, gives that period's bounds as local
 * times, and maps a month to its season image. PeriodStart keeps only the fields the level needs.
 * The end time bumps one field of that start and converts it, so a month past December comes out
 * as January of the next year.
 */
#include "CalendarPeriod.h"

#include "LocalDates.h"

std::tm PeriodStart(int level, const std::tm& date) {
    std::tm start{};
    start.tm_year = date.tm_year;
    start.tm_mday = 1;
    if (level >= kCalendarMonth) start.tm_mon = date.tm_mon;
    if (level >= kCalendarDay) start.tm_mday = date.tm_mday;
    start.tm_isdst = -1;
    return start;
}

std::int64_t PeriodStartTime(int level, const std::tm& date) { return LocalTimeOf(PeriodStart(level, date)); }

std::int64_t PeriodEndTime(int level, const std::tm& date) {
    std::tm end = PeriodStart(level, date);
    switch (level) {
    case kCalendarYear:
        ++end.tm_year;
        break;
    case kCalendarMonth:
        ++end.tm_mon;
        break;
    default:
        ++end.tm_mday;
        break;
    }
    return LocalTimeOf(end);
}

// Month 0 is January. The results index the tree's image list: 1 summer, 2 winter, 3 spring, 4
// autumn.
int MonthImage(int month) {
    switch (month) {
    case 11:
    case 0:
    case 1:
        return 2;
    case 2:
    case 3:
    case 4:
        return 3;
    case 5:
    case 6:
    case 7:
        return 1;
    default:
        return 4;
    }
}

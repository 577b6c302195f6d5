#include "CalendarStatements.h"

#include <algorithm>

#include "ConversationTimes.h"
#include "DateFormatter.h"
#include "LocalDates.h"
#include "QueryRunner.h"
#include "SqlText.h"

void SelectConversationByTimestamp(std::int64_t time, TextAndInt& out) {
    std::wostringstream query = MakeCLocaleStream();
    query << L"select conv.displayname, conv.type from Messages mess inner join Conversations conv on "
             L"mess.conv_id = conv.skype_id where mess.skype_timestamp = "
          << time << L" and mess.isdeleted is null";
    RunQuery(query.str(), RowToTextAndInt, &out);
}

void SelectConversationsOfDay(const std::vector<int>& ids, std::int64_t dayStart, ConversationMap& out) {
    // The next local midnight, not 24 hours on: summer-time days have 23 or
    // 25 hours.
    const std::int64_t dayEnd = AddLocalDays(dayStart, 1);
    // The day's messages first, through the time index (a cross join keeps
    // that order): a day holds few messages, a busy conversation thousands.
    std::wostringstream query = MakeCLocaleStream();
    query << L"select distinct conv.displayname, conv.skype_id, conv.type from Messages mess cross join "
             L"Conversations conv on conv.skype_id = mess.conv_id where mess.skype_timestamp >= "
          << dayStart << L" and mess.skype_timestamp < " << dayEnd;
    if (!ids.empty()) query << L" and +mess.conv_id " << MakeIdCondition(ids);
    query << L" and mess.isdeleted is null order by mess.skype_timestamp desc";
    RunQuery(query.str(), RowToConversationMap, &out);
}

std::int64_t SelectFirstMessageTimeSince(const std::vector<int>& ids, std::int64_t time) {
    return ConversationTimes(ids).FirstSince(time);
}

void SelectMessageYears(const std::vector<int>& ids, std::vector<std::tm>& out) {
    // From the newest message back, one seek per year: the newest message
    // below the start of the local year just found gives the next year.
    const ConversationTimes times(ids);
    std::int64_t before = -1;
    for (;;) {
        const std::int64_t newest = times.NewestBelow(before);
        std::tm local{};
        if (newest < 0 || !ToLocalTime(newest, local)) return;
        std::tm date{};
        date.tm_year = local.tm_year;
        out.push_back(date);
        std::tm yearStart{};
        yearStart.tm_year = local.tm_year;
        yearStart.tm_mday = 1;
        before = LocalTimeOf(yearStart);
        if (before < 0 || before > newest) return;
    }
}

void SelectMessageMonths(const std::tm& year, const std::vector<int>& ids, std::vector<std::tm>& out) {
    // A range probe per month instead of converting every message to local time.
    std::vector<ConversationTimes::Period> periods;
    std::vector<int> months;
    for (int month = 11; month >= 0; --month) {
        std::tm first{};
        first.tm_year = year.tm_year;
        first.tm_mon = month;
        first.tm_mday = 1;
        std::tm next = first;
        ++next.tm_mon;  // December rolls into the next January
        periods.emplace_back(LocalTimeOf(first), LocalTimeOf(next));
        months.push_back(month);
    }
    const std::vector<bool> found = ConversationTimes(ids).AnyIn(periods);
    for (std::size_t i = 0; i < months.size(); ++i) {
        if (!found[i]) continue;
        std::tm date = year;
        date.tm_mon = months[i];
        out.push_back(date);
    }
}

void SelectMessageDays(const std::tm& month, const std::vector<int>& ids, std::vector<std::tm>& out) {
    std::tm first = month;
    first.tm_mday = 1;
    std::tm next = first;
    ++next.tm_mon;
    const std::int64_t monthEnd = LocalTimeOf(next);
    std::vector<ConversationTimes::Period> periods;
    std::vector<int> days;
    for (int day = 31; day >= 1; --day) {
        std::tm dayStart{};
        dayStart.tm_year = month.tm_year;
        dayStart.tm_mon = month.tm_mon;
        dayStart.tm_mday = day;
        const std::int64_t start = LocalTimeOf(dayStart);
        if (start < 0 || start >= monthEnd) continue;  // no such day in this month
        std::tm nextDay = dayStart;
        ++nextDay.tm_mday;
        periods.emplace_back(start, std::min(LocalTimeOf(nextDay), monthEnd));
        days.push_back(day);
    }
    const std::vector<bool> found = ConversationTimes(ids).AnyIn(periods);
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (!found[i]) continue;
        std::tm date = month;
        date.tm_mday = days[i];
        out.push_back(date);
    }
}

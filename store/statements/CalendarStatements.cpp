#include "CalendarStatements.h"

#include <algorithm>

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
    std::wostringstream query = MakeCLocaleStream();
    query << L"select distinct conv.displayname, conv.skype_id, conv.type from Messages mess inner join "
             L"Conversations conv on mess.conv_id = conv.skype_id where mess.skype_timestamp >= "
          << dayStart << L" and mess.skype_timestamp < " << dayEnd << L" and conv.skype_id "
          << MakeIdCondition(ids) << L" and mess.isdeleted is null order by mess.skype_timestamp desc";
    RunQuery(query.str(), RowToConversationMap, &out);
}

std::int64_t SelectFirstMessageTimeSince(const std::vector<int>& ids, std::int64_t time) {
    std::wostringstream query = MakeCLocaleStream();
    query << L"select min(skype_timestamp) from Messages where conv_id " << MakeIdCondition(ids)
          << L" and skype_timestamp >= " << time << L" and isdeleted is null";
    std::int64_t first = 0;
    RunQuery(query.str(), RowToInt64, &first);
    return first;
}

bool HasMessagesBeforeOrAfter(const std::vector<int>& ids, bool before, std::int64_t time) {
    std::wostringstream query = MakeCLocaleStream();
    query << L"select count(*) from Messages where conv_id " << MakeIdCondition(ids) << L" and skype_timestamp "
          << (before ? L"<" : L">") << time << L" and isdeleted is null";
    int count = 0;
    RunQuery(query.str(), RowToInt, &count);
    return count > 0;
}

bool HasMessagesBetween(const std::vector<int>& ids, std::int64_t after, std::int64_t before) {
    std::wostringstream query = MakeCLocaleStream();
    query << L"select count(*) from Messages where conv_id " << MakeIdCondition(ids) << L" and skype_timestamp >"
          << after << L" and skype_timestamp < " << before << L" and isdeleted is null";
    int count = 0;
    RunQuery(query.str(), RowToInt, &count);
    return count > 0;
}

namespace {

// The newest message time below `before` (no bound when -1) among the
// conversations, or -1. Each conversation is one seek backwards in the
// (conv_id, skype_timestamp) index; every conversation together one seek in
// the timestamp index.
std::int64_t NewestTimeBelow(const std::vector<int>& ids, std::int64_t before) {
    auto newest = [before](std::wostringstream& query, const wchar_t* condition) {
        query << L"select skype_timestamp from Messages where " << condition;
        if (before != -1) query << L" skype_timestamp < " << before << L" and";
        query << L" isdeleted is null order by skype_timestamp desc limit 1";
    };
    if (ids.empty()) {
        std::wostringstream query = MakeCLocaleStream();
        newest(query, L"");
        std::int64_t time = -1;
        RunQuery(query.str(), RowToInt64, &time);
        return time;
    }
    std::vector<int> distinct = ids;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // SQLite refuses a compound select of more than 500 terms: ask in
    // groups and keep the newest answer.
    constexpr std::size_t kTermsPerQuery = 400;
    std::int64_t newestOfAll = -1;
    for (std::size_t first = 0; first < distinct.size(); first += kTermsPerQuery) {
        const std::size_t last = std::min(distinct.size(), first + kTermsPerQuery);
        std::wostringstream query = MakeCLocaleStream();
        query << L"select t from (";
        for (std::size_t i = first; i < last; ++i) {
            query << (i > first ? L" union all " : L"") << L"select (";
            std::wostringstream condition = MakeCLocaleStream();
            condition << L"conv_id = " << distinct[i] << L" and";
            newest(query, condition.str().c_str());
            query << L") t";
        }
        query << L") where t is not null order by t desc limit 1";
        std::int64_t time = -1;
        RunQuery(query.str(), RowToInt64, &time);
        newestOfAll = std::max(newestOfAll, time);
    }
    return newestOfAll;
}

}  // namespace

void SelectMessageYears(const std::vector<int>& ids, std::vector<std::tm>& out) {
    // From the newest message back, one seek per year: the newest message
    // below the start of the local year just found gives the next year.
    std::int64_t before = -1;
    for (;;) {
        const std::int64_t newest = NewestTimeBelow(ids, before);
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

namespace {

// Whether a visible message of the conversations lies in [start, end): one
// range probe in an index, instead of converting every message of the
// period to local time.
bool AnyMessageIn(const std::vector<int>& ids, std::int64_t start, std::int64_t end) {
    std::wostringstream query = MakeCLocaleStream();
    query << L"select exists(select 1 from Messages where skype_timestamp >= " << start
          << L" and skype_timestamp < " << end;
    if (!ids.empty()) query << L" and conv_id " << MakeIdCondition(ids);
    query << L" and isdeleted is null)";
    int found = 0;
    RunQuery(query.str(), RowToInt, &found);
    return found != 0;
}

}  // namespace

void SelectMessageMonths(const std::tm& year, const std::vector<int>& ids, std::vector<std::tm>& out) {
    for (int month = 11; month >= 0; --month) {
        std::tm first{};
        first.tm_year = year.tm_year;
        first.tm_mon = month;
        first.tm_mday = 1;
        std::tm next = first;
        ++next.tm_mon;  // December rolls into the next January
        if (!AnyMessageIn(ids, LocalTimeOf(first), LocalTimeOf(next))) continue;
        std::tm date = year;
        date.tm_mon = month;
        out.push_back(date);
    }
}

void SelectMessageDays(const std::tm& month, const std::vector<int>& ids, std::vector<std::tm>& out) {
    std::tm first = month;
    first.tm_mday = 1;
    std::tm next = first;
    ++next.tm_mon;
    const std::int64_t monthEnd = LocalTimeOf(next);
    for (int day = 31; day >= 1; --day) {
        std::tm dayStart{};
        dayStart.tm_year = month.tm_year;
        dayStart.tm_mon = month.tm_mon;
        dayStart.tm_mday = day;
        const std::int64_t start = LocalTimeOf(dayStart);
        if (start < 0 || start >= monthEnd) continue;  // no such day in this month
        std::tm nextDay = dayStart;
        ++nextDay.tm_mday;
        if (!AnyMessageIn(ids, start, std::min(LocalTimeOf(nextDay), monthEnd))) continue;
        std::tm date = month;
        date.tm_mday = day;
        out.push_back(date);
    }
}

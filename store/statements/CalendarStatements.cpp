#include "CalendarStatements.h"

#include <algorithm>

#include "DateFormatter.h"

#include "LocalDates.h"
#include "QueryRunner.h"
#include "SqlText.h"

namespace {

// Each message's own local date: SQLite's 'localtime' applies the zone's
// offset of that moment, summer or winter, as the C library's localtime does.
std::wstring LocalPart(const wchar_t* format) {
    return std::wstring(L"strftime('") + format + L"', skype_timestamp, 'unixepoch', 'localtime')";
}

IdList RunIdList(const std::wstring& query) {
    IdList values;
    RunQuery(query, RowToIdList, &values);
    return values;
}

}  // namespace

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

void SelectMessageMonths(const std::tm& year, const std::vector<int>& ids, std::vector<std::tm>& out) {
    std::tm first{};
    first.tm_year = year.tm_year;
    first.tm_mday = 1;
    std::tm next = first;
    ++next.tm_year;
    std::wostringstream query = MakeCLocaleStream();
    query << L"select distinct cast(" << LocalPart(L"%m") << L" as int) - 1 mounth from Messages where "
          << L"skype_timestamp <" << LocalTimeOf(next) << L" and skype_timestamp >= " << LocalTimeOf(first);
    if (!ids.empty()) query << L" and conv_id " << MakeIdCondition(ids);
    query << L" and isdeleted is null order by mounth desc";
    for (int month : RunIdList(query.str())) {
        std::tm date = year;
        date.tm_mon = month;
        out.push_back(date);
    }
}

void SelectMessageDays(const std::tm& month, const std::vector<int>& ids, std::vector<std::tm>& out) {
    std::tm first = month;
    first.tm_mday = 1;
    std::tm next = first;
    if (++next.tm_mon == 12) {
        next.tm_mon = 0;
        ++next.tm_year;
    }
    std::wostringstream query = MakeCLocaleStream();
    query << L"select distinct cast(" << LocalPart(L"%d") << L" as int) mounth from Messages where "
          << L"skype_timestamp <" << LocalTimeOf(next) << L" and skype_timestamp >= " << LocalTimeOf(first);
    if (!ids.empty()) query << L" and conv_id " << MakeIdCondition(ids);
    query << L" and isdeleted is null order by mounth desc";
    for (int day : RunIdList(query.str())) {
        std::tm date = month;
        date.tm_mday = day;
        out.push_back(date);
    }
}

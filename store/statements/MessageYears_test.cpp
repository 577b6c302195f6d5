// The calendar's years around local New Year: the years read by seeking
// through the timestamp index equal those of a statement that converts
// every message with SQLite's 'localtime' (this program runs in Central
// European time, see CMakeLists.txt).
#include "CalendarStatements.h"

#include <gtest/gtest.h>

#include <vector>

#include "QueryRunner.h"
#include "SqlText.h"
#include "StoreTestSupport.h"

namespace {

// Messages (conversation, UTC time -> local time, deleted):
//   1  2022-12-31 22:59:59 -> 2022-12-31 23:59:59
//   2  2022-12-31 23:00:00 -> 2023-01-01 00:00:00
//   1  2021-06-01 10:00:00 -> deleted, the only one of 2021
//   2  2019-07-01 12:00:00 -> 2019-07-01 14:00:00 (summer)
//   3  2024-12-31 22:30:00 -> 2024-12-31 23:30:00
//   1  2024-12-31 23:00:00 -> 2025-01-01 00:00:00, deleted
//   3  2020-01-01 00:00:00 -> 2020-01-01 01:00:00
struct Message {
    int conversation;
    std::int64_t time;
    bool deleted;
};
constexpr Message kMessages[] = {
    {1, 1672527599, false}, {2, 1672527600, false}, {1, 1622541600, true}, {2, 1561982400, false},
    {3, 1735684200, false}, {1, 1735686000, true},  {3, 1577836800, false},
};

std::vector<int> YearsOf(const std::vector<std::tm>& dates) {
    std::vector<int> years;
    for (const std::tm& d : dates) {
        EXPECT_EQ(d.tm_mon, 0);
        EXPECT_EQ(d.tm_mday, 0);
        years.push_back(d.tm_year + 1900);
    }
    return years;
}

// Every message converted on its own, newest first.
std::vector<int> YearsByConvertingEveryRow(const std::vector<int>& ids) {
    std::wstring query =
        L"select distinct strftime('%Y', skype_timestamp, 'unixepoch', 'localtime') from Messages where";
    if (!ids.empty()) query += L" conv_id " + MakeIdCondition(ids) + L" and";
    query += L" isdeleted is null order by skype_timestamp desc";
    IdList years;
    RunQuery(query, RowToIdList, &years);
    return years;
}

TEST(MessageYears, MatchEveryRowConvertedNearLocalNewYear) {
    statementstest::UseWindowsTimeZone();
    ASSERT_TRUE(statementstest::IsBerlinTimeZone())
        << "run through ctest, which starts this program in Europe/Berlin (KELVARIN_WINE_TZ)";
    statementstest::OpenedHistory history(statementstest::OpenedHistory::Content::SchemaOnly);
    std::wstring sql = L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, isdeleted) values ";
    int id = 0;
    for (const Message& m : kMessages) {
        const std::wstring separator = id ? L", " : L"";
        ++id;
        sql += separator + L"('m', " + std::to_wstring(m.conversation) + L", 1, " + std::to_wstring(id) + L", " +
               std::to_wstring(m.time) + (m.deleted ? L", 1)" : L", NULL)");
    }
    history.Execute(sql + L";");

    struct Case {
        std::vector<int> ids;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{}, {2024, 2023, 2022, 2020, 2019}},
        {{1}, {2022}},
        {{2}, {2023, 2019}},
        {{3}, {2024, 2020}},
        {{1, 2}, {2023, 2022, 2019}},
        {{3, 1, 3}, {2024, 2022, 2020}},
        {{99}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::tm> dates;
        SelectMessageYears(c.ids, dates);
        EXPECT_EQ(YearsOf(dates), c.expected) << testing::PrintToString(c.ids);
        EXPECT_EQ(YearsOf(dates), YearsByConvertingEveryRow(c.ids)) << testing::PrintToString(c.ids);
    }
}

}  // namespace

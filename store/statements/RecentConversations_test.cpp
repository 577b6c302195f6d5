#include "RecentConversations.h"

#include <gtest/gtest.h>

#include "LocalZone.h"
#include "SeamFakes.h"
#include "StoreTestSupport.h"

namespace {

constexpr std::int64_t kDay = 86400;
// 2024-03-10 12:00 UTC, with the C runtime on UTC.
constexpr std::int64_t kNow = 1710072000;
// The first second of the UTC day 365 days before today's.
constexpr std::int64_t kFirstKeptSecond = (kNow / kDay - 365) * kDay;

TEST(RecentConversations, ByWholeDaysUpToAYear) {
    testsupport::LocalZone utc("UTC0");
    testsupport::FixedClock clock(kNow);
    statementstest::OpenedHistory history(statementstest::OpenedHistory::Content::SchemaOnly);
    std::wstring sql =
        L"insert into Conversations (skype_id, identity, displayname) values "
        L"(1, 'today', 'Today''s'), (2, 'yesterday', ''), (3, 'year', 'Year'), (4, 'older', 'Older'), "
        L"(5, 'deleted', 'Deleted'), (6, 'also today', 'Also'), (7, 'edge', 'Edge'), (8, 'beyond', 'Beyond');"
        L"insert into Messages (conv_id, skype_id, skype_timestamp, isdeleted) values ";
    struct Row {
        int conversation;
        std::int64_t time;
        bool deleted;
    };
    const Row rows[] = {
        {1, kNow - 3600, false},
        {1, kNow - 400 * kDay, false},
        {2, kNow - kDay, false},
        {3, kNow - 365 * kDay, false},
        {4, kNow - 366 * kDay, false},
        {5, kNow - 2 * 3600, true},  // deleted messages count here
        {6, kNow - 12 * 3600, false},  // today's midnight
        {7, kFirstKeptSecond, false},
        {8, kFirstKeptSecond - 1, false},
    };
    int id = 0;
    for (const Row& r : rows) {
        ++id;
        sql += std::wstring(id > 1 ? L", (" : L"(") + std::to_wstring(r.conversation) + L", " + std::to_wstring(id) +
               L", " + std::to_wstring(r.time) + L", " + (r.deleted ? L"1)" : L"NULL)");
    }
    history.Execute(sql + L";");

    RecentConversationMap recent{{7, {}}};
    SelectRecentConversations(recent);
    const int now = static_cast<int>(kNow);
    const RecentConversationMap expected = {
        {0,
         {{L"today", L"Today's", 1, now - 3600},
          {L"deleted", L"Deleted", 5, now - 2 * 3600},
          {L"also today", L"Also", 6, now - 12 * 3600}}},
        {1, {{L"yesterday", L"yesterday", 2, now - static_cast<int>(kDay)}}},
        {365, {{L"year", L"Year", 3, now - static_cast<int>(365 * kDay)},
               {L"edge", L"Edge", 7, static_cast<int>(kFirstKeptSecond)}}},
    };
    EXPECT_EQ(recent, expected);
}

// The year's cut-off counts local days as the grouping does, whatever the
// hour: in Berlin (UTC+1 in March) the local day a year back starts an hour
// before its UTC day, in a zone west of UTC (fixed UTC-5 here) five hours
// after it, and late in the evening there the UTC day is already tomorrow.
TEST(RecentConversations, TheYearsCutOffIsALocalDayAtAnyHour) {
    struct Case {
        const char* zone;  // none: Wine's zone, Europe/Berlin
        std::int64_t now;  // on 2024-03-10, local time
        std::int64_t yearBack;  // 2023-03-11 00:00, local time
        const char* what;
    };
    const Case cases[] = {
        {nullptr, 1710027000, 1678489200, "Berlin at 00:30"},
        {nullptr, 1710068400, 1678489200, "Berlin at noon"},
        {nullptr, 1710109800, 1678489200, "Berlin at 23:30"},
        {"XST5", 1710048600, 1678510800, "UTC-5 at 00:30"},
        {"XST5", 1710090000, 1678510800, "UTC-5 at noon"},
        {"XST5", 1710122400, 1678510800, "UTC-5 at 21:00, 02:00 UTC on the 11th"},
    };
    testsupport::FixedClock clock(0);
    statementstest::OpenedHistory history(statementstest::OpenedHistory::Content::SchemaOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LocalZone zone(c.zone);
        if (!c.zone) {
            ASSERT_TRUE(statementstest::IsBerlinTimeZone()) << "run with KELVARIN_WINE_TZ=Europe/Berlin";
        }
        clock.Set(c.now);
        const std::int64_t lastHour = c.yearBack + kDay - 3600;
        history.Execute(
            L"delete from Messages; delete from Conversations;"
            L"insert into Conversations (skype_id, identity, displayname) values "
            L"(1, 'first second', ''), (2, 'last hour', ''), (3, 'a second before', '');"
            L"insert into Messages (conv_id, skype_id, skype_timestamp) values (1, 1, " +
            std::to_wstring(c.yearBack) + L"), (2, 2, " + std::to_wstring(lastHour) + L"), (3, 3, " +
            std::to_wstring(c.yearBack - 1) + L");");

        RecentConversationMap recent;
        SelectRecentConversations(recent);
        const RecentConversationMap expected = {
            {365,
             {{L"last hour", L"last hour", 2, static_cast<int>(lastHour)},
              {L"first second", L"first second", 1, static_cast<int>(c.yearBack)}}},
        };
        EXPECT_EQ(recent, expected);
    }
}

}  // namespace

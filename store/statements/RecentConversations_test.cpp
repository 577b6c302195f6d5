#include "RecentConversations.h"

#include <gtest/gtest.h>

#include "SeamFakes.h"
#include "StoreTestSupport.h"

namespace {

constexpr std::int64_t kDay = 86400;
// 2024-03-10 12:00 UTC; this program runs on UTC (no summer time).
constexpr std::int64_t kNow = 1710072000;
// The first second of the UTC day 365 days before today's.
constexpr std::int64_t kFirstKeptSecond = (kNow / kDay - 365) * kDay;

TEST(RecentConversations, ByWholeDaysUpToAYear) {
    statementstest::UseWindowsTimeZone();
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

}  // namespace

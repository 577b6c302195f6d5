/*
 * Tests message paging and the before/after checks against a populated history, an empty-schema
 * history filled with messages sharing one second, and a closed store. Each case compares page ids
 * with expected runs built by Descending, Ascending and Join, and the beyond-bits of the returned
 * page. One test walks pages to either end to show no message is skipped or repeated. Another
 * captures the page statement through the query observer and reads its query plan to show it seeks
 * a time index rather than scanning and sorting.
 */
#include "MessagePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "MessageIndexes.h"
#include "PopulatedHistory.h"
#include "StoreSeams.h"
#include "StoreTestSupport.h"

namespace {

using statementstest::FixtureKey;
using statementstest::kDay;
using statementstest::kHour;
using statementstest::OpenedHistory;

// Message ids in the page's own order, so order mistakes show in comparisons.
std::vector<int> Ids(const MessagePage& page) {
    std::vector<int> ids;
    for (const auto& record : page) ids.push_back(record.messageId);
    return ids;
}

// first, first - 1, ... , last, skipping the listed ids.
std::vector<int> Descending(int first, int last, const std::vector<int>& skip = {}) {
    // Counts down from first to last inclusive: Descending(5, 3, {4}) gives 5, 3.
    std::vector<int> ids;
    for (int id = first; id >= last; --id)
        if (std::find(skip.begin(), skip.end(), id) == skip.end()) ids.push_back(id);
    return ids;
}

// Swaps the bounds for Descending and reverses: Ascending(1, 3) takes 3, 2, 1 and gives 1, 2, 3.
std::vector<int> Ascending(int first, int last, const std::vector<int>& skip = {}) {
    std::vector<int> ids = Descending(last, first, skip);
    std::reverse(ids.begin(), ids.end());
    return ids;
}

// Takes a by value so it can append b and return it without touching the caller's vector.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The time of a fixture message's key, used to build second boundaries around it.
std::int64_t TimeOf(int messageId) { return FixtureKey(messageId).time; }

class MessagePagesTest : public testing::Test {
protected:
    OpenedHistory m_history;
};

TEST_F(MessagePagesTest, PagesFromAKeyOrAnEnd) {
    struct Case {
        const char* name;
        std::vector<int> conversations;
        std::optional<MessageKey> pivot;
        bool backward;
        std::vector<int> expected;
        int beyond;
    };
    // Full pages hold 50: 1059 down to 1009 is 51 ids less the deleted 1011. Shorter lists mean an
    // end was reached, so only the opposite beyond-bit is expected; "newest anywhere" is 3 + 20 +
    // 27 = 50 across conversations 14, 12 and 10.
    const Case cases[] = {
        // 1060 and 1011 are deleted: the newest visible is 1059, the oldest 1001.
        {"newest of one conversation", {10}, std::nullopt, true, Descending(1059, 1009, {1011}), kOlderMessagesExist},
        {"oldest of one conversation", {10}, std::nullopt, false, Ascending(1001, 1051, {1011}), kNewerMessagesExist},
        {"below a message, reaching the oldest", {10}, FixtureKey(1040), true, Descending(1039, 1001, {1011}),
         kNewerMessagesExist},
        {"above a message, reaching the newest", {10}, FixtureKey(1020), false, Ascending(1021, 1059),
         kOlderMessagesExist},
        // Conversation 11 (January) is older than every message of 10.
        {"below a message of the older conversation", {10, 11}, FixtureKey(2020), true, Descending(2019, 2001),
         kNewerMessagesExist},
        {"newest anywhere", {}, std::nullopt, true,
         Join(Join({5004, 5002, 5001}, Descending(3020, 3001)), Descending(1059, 1033)), kOlderMessagesExist},
        {"oldest anywhere", {}, std::nullopt, false, Join(Ascending(2001, 2029), Ascending(1001, 1022, {1011})),
         kNewerMessagesExist},
        {"after a second, the second excluded", {11}, EndOfSecond(TimeOf(2006)), false, Ascending(2007, 2029),
         kOlderMessagesExist},
        {"after a second, the second included", {11}, StartOfSecond(TimeOf(2006)), false, Ascending(2006, 2029),
         kOlderMessagesExist},
        {"before a second across conversations", {10, 12}, StartOfSecond(TimeOf(3002)), true,
         Join({3001}, Descending(1059, 1010, {1011})), kNewerMessagesExist | kOlderMessagesExist},
        {"one second before the next message", {12}, StartOfSecond(TimeOf(3002) + kHour - 1), true,
         Descending(3002, 3001), kNewerMessagesExist},
        {"only deleted messages", {13}, std::nullopt, true, {}, 0},
        {"no such conversation", {99}, std::nullopt, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with three default records to check that paging clears the page before filling
        // it.
        MessagePage page(3);  // cleared first
        SelectMessagePage(c.conversations, c.pivot, c.backward, page);
        EXPECT_EQ(Ids(page), c.expected);
        EXPECT_EQ(MessagesBeyondPage(c.conversations, page), c.beyond);
    }
}

TEST_F(MessagePagesTest, WhatLiesBeyondAKey) {
    struct Case {
        const char* name;
        std::vector<int> conversations;
        MessageKey key;
        bool older;
        bool expected;
    };
    // A start-of-second key lies before every message of that second and an end-of-second key
    // after them, so 1059 counts as after the former but not the latter.
    const Case cases[] = {
        {"nothing before the oldest", {10}, FixtureKey(1001), true, false},
        {"the oldest before the second", {10}, FixtureKey(1002), true, true},
        {"nothing visible after the newest", {10}, FixtureKey(1059), false, false},
        {"the newest after the start of its second", {10}, StartOfSecond(TimeOf(1059)), false, true},
        {"not after the end of its second", {10}, EndOfSecond(TimeOf(1059)), false, false},
        {"only deleted ones", {13}, StartOfSecond(0), false, false},
        {"any conversation", {}, FixtureKey(5004), false, false},
        {"other conversations count", {11, 14}, FixtureKey(5001), true, true},
    };
    for (const Case& c : cases) EXPECT_EQ(HasMessagesBeyond(c.conversations, c.key, c.older), c.expected) << c.name;

    // 1010 and 1012 enclose only the deleted 1011, which must not count.
    EXPECT_FALSE(HasMessagesBetween({10}, FixtureKey(1010), FixtureKey(1012))) << "only the deleted 1011 between";
    EXPECT_TRUE(HasMessagesBetween({10}, FixtureKey(1009), FixtureKey(1012)));
    // The bounds are exclusive: 1009 and 1010 are adjacent with nothing between.
    EXPECT_FALSE(HasMessagesBetween({10}, FixtureKey(1009), FixtureKey(1010))) << "the keys themselves excluded";
    EXPECT_TRUE(HasMessagesBetween({10}, FixtureKey(1009), EndOfSecond(TimeOf(1010))));
    // An unknown conversation has no messages even over the whole time range.
    EXPECT_FALSE(HasMessagesBetween({99}, StartOfSecond(0), EndOfSecond(2000000000)));
}

// Messages that share a second: pages from a message of that second go on
// from that message, in the order the rows were stored (41 last of its
// second); a walk to either end meets every message once.
TEST(MessagePagesSharedSecond, WalksMeetEveryMessageOnce) {
    // A history with tables only, so the messages below are the only ones present.
    statementstest::OpenedHistory history(statementstest::OpenedHistory::Content::SchemaOnly);
    constexpr std::int64_t kStart = 1700000000;
    // 1-40 every 10 s, 41-100 all in one second (written newest id first),
    // 101-130 every 10 s after it; 131 of another conversation in that second.
    std::wstring sql = L"insert into Users (skype_id, name) values (1, 'me');";
    // Appends each insert to one SQL text run once by Execute below.
    auto add = [&](int id, int conversation, std::int64_t time) {
        sql += L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp) values ('m', " +
               std::to_wstring(conversation) + L", 1, " + std::to_wstring(id) + L", " + std::to_wstring(time) + L");";
    };
    for (int id = 1; id <= 40; ++id) add(id, 7, kStart + id * 10);
    // Written from 100 down to 41, so row ids rise as skype ids fall and the shared second's order
    // by row id is 100 first, 41 last.
    for (int id = 100; id >= 41; --id) add(id, 7, kStart + 1000);
    for (int id = 101; id <= 130; ++id) add(id, 7, kStart + 1000 + (id - 100) * 10);
    // Same second but conversation 8, which the {7} filter must keep out of every page.
    add(131, 8, kStart + 1000);
    history.Execute(sql);

    for (const bool backward : {true, false}) {
        SCOPED_TRACE(backward ? "backward" : "forward");
        std::vector<int> walked;
        std::optional<MessageKey> pivot;
        // 130 messages fill pages of 50, 50 and 30, and the fourth page is empty; the cap of 10
        // stops the loop if paging never ends.
        for (int pages = 0; pages < 10; ++pages) {
            MessagePage page;
            SelectMessagePage({7}, pivot, backward, page);
            if (page.empty()) break;
            for (const MessageRecord& record : page) walked.push_back(record.messageId);
            // The last record is the oldest of a backward page and the newest of a forward one, so
            // the next page goes on from it.
            pivot = KeyOf(page.back());
            const int further = backward ? kOlderMessagesExist : kNewerMessagesExist;
            // The further-bit is set exactly while fewer than all 130 messages have been walked:
            // after 50 and 100, but not after 130.
            EXPECT_EQ((MessagesBeyondPage({7}, page) & further) != 0, walked.size() < 130u);
        }
        const std::vector<int> oldestFirst = Join(Join(Ascending(1, 40), Descending(100, 41)), Ascending(101, 130));
        EXPECT_EQ(walked, backward ? std::vector<int>(oldestFirst.rbegin(), oldestFirst.rend()) : oldestFirst);
    }
}

TEST_F(MessagePagesTest, PagesSeekOnATimeIndex) {
    // The indexes every open of the store makes.
    for (const wchar_t* statement : MessageIndexStatements) m_history.Execute(statement);
    struct Case {
        std::vector<int> conversations;
        const wchar_t* index;
    };
    // A single conversation is expected to seek its conversation-and-time index; no conversation
    // filter, the plain time index.
    const Case cases[] = {{{10}, L"messages_conv_timestamp"}, {{}, L"messages_skypetimestamp_index"}};
    for (const Case& c : cases) {
        for (const bool backward : {true, false}) {
            std::vector<std::wstring> queries;
            // Records every statement the paging runs; exactly one is expected.
            seams::SetQueryObserver([&](const std::wstring& query) { queries.push_back(query); });
            MessagePage page;
            SelectMessagePage(c.conversations, FixtureKey(1030), backward, page);
            seams::SetQueryObserver(nullptr);
            ASSERT_EQ(queries.size(), 1u);
            std::wstring plan;
            // Each plan row's last column is the detail text, joined into one string for the
            // searches below.
            for (const auto& row : m_history.Rows(L"explain query plan " + queries.front())) plan += row.back() + L"; ";
            SCOPED_TRACE(testing::PrintToString(plan));
            EXPECT_NE(plan.find(std::wstring(L"SEARCH mess USING INDEX ") + c.index), std::wstring::npos);
            // A comparison on skype_timestamp in the plan shows a range seek from the pivot rather
            // than a scan.
            EXPECT_NE(plan.find(backward ? L"skype_timestamp<" : L"skype_timestamp>"), std::wstring::npos)
                << "a range, not a scan";
            // The index holds the order (time, then row id): nothing is sorted.
            EXPECT_EQ(plan.find(L"TEMP B-TREE"), std::wstring::npos);
        }
    }
}

TEST_F(MessagePagesTest, RecordsCarryTheirColumns) {
    MessagePage page;
    // Backward from 2003 leaves only 2002 and 2001, newest first, so page[0] is 2002.
    SelectMessagePage({11}, FixtureKey(2003), true, page);
    ASSERT_EQ(page.size(), 2u);
    const MessageRecord& record = page[0];  // 2002 "I'm raw" from bob
    EXPECT_EQ(record.messageId, 2002);
    EXPECT_EQ(record.body, L"I'm raw");
    EXPECT_EQ(record.sender, L"bob");
    EXPECT_EQ(record.timestamp, TimeOf(2002));
    EXPECT_EQ(record.conversationId, 11);
    EXPECT_EQ(record.rowId, std::stoi(m_history.Value(L"select id from Messages where skype_id = 2002")));
    EXPECT_EQ(record.direction, kDirectionUndecided);
    // Masked because the day-mark bit may be set as well.
    EXPECT_EQ(record.flags & kFilledByStore, kFilledByStore);
    // Page rows leave identity empty; only the single-message lookup fills it.
    EXPECT_EQ(record.identity, L"");
    EXPECT_EQ(record.day, TimeOf(2002) / kDay * kDay);
}

TEST(MessagePagesClosed, WithoutStoreEveryPageIsEmpty) {
    // No history is open here, so the four placeholder records must be cleared and nothing read.
    MessagePage page(4);
    SelectMessagePage({10}, std::nullopt, true, page);
    EXPECT_TRUE(page.empty());
    EXPECT_FALSE(HasMessagesBeyond({}, StartOfSecond(0), false));
}

TEST(MessagePagesLimit, IsFifty) { EXPECT_EQ(MakeLimitClause(), L" limit 50"); }

}  // namespace

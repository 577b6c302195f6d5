#include "MessagePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "PopulatedHistory.h"
#include "StoreTestSupport.h"

namespace {

using statementstest::FixtureMessages;
using statementstest::kDay;
using statementstest::kHour;
using statementstest::OpenedHistory;

std::vector<int> Ids(const MessagePage& page) {
    std::vector<int> ids;
    for (const auto& record : page) ids.push_back(record.messageId);
    return ids;
}

// first, first - 1, ... , last, skipping the listed ids.
std::vector<int> Descending(int first, int last, const std::vector<int>& skip = {}) {
    std::vector<int> ids;
    for (int id = first; id >= last; --id)
        if (std::find(skip.begin(), skip.end(), id) == skip.end()) ids.push_back(id);
    return ids;
}

std::vector<int> Ascending(int first, int last, const std::vector<int>& skip = {}) {
    std::vector<int> ids = Descending(last, first, skip);
    std::reverse(ids.begin(), ids.end());
    return ids;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::int64_t TimeOf(int messageId) {
    for (const auto& m : FixtureMessages())
        if (m.skypeId == messageId) return m.timestamp;
    throw std::out_of_range("no such fixture message");
}

class MessagePagesTest : public testing::Test {
protected:
    OpenedHistory m_history;
};

TEST_F(MessagePagesTest, PagesById) {
    struct Case {
        const char* name;
        std::vector<int> conversations;
        int pivot;
        bool backward;
        std::vector<int> expected;
        int beyond;
    };
    const Case cases[] = {
        // 1060 and 1011 are deleted: the newest visible is 1059, the oldest 1001.
        {"newest of one conversation", {10}, -1, true, Descending(1059, 1009, {1011}), kOlderMessagesExist},
        {"oldest of one conversation", {10}, -1, false, Ascending(1001, 1051, {1011}), kNewerMessagesExist},
        {"below a pivot, reaching the oldest", {10}, 1040, true, Descending(1039, 1001, {1011}), kNewerMessagesExist},
        {"above a pivot, reaching the newest", {10}, 1020, false, Ascending(1021, 1059), kOlderMessagesExist},
        {"both directions beyond", {10, 11}, 2020, true, Join(Descending(2019, 2001), Descending(1059, 1029)),
         kNewerMessagesExist | kOlderMessagesExist},
        {"every conversation (empty list)", {}, -1, true,
         Join(Join({5004, 5002, 5001}, Descending(3020, 3001)), Descending(2029, 2003)), kOlderMessagesExist},
        {"only deleted messages", {13}, -1, true, {}, 0},
        {"no such conversation", {99}, -1, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessagePage page(3);  // cleared first
        EXPECT_EQ(SelectMessagePageById(c.conversations, c.pivot, c.backward, page), c.beyond);
        EXPECT_EQ(Ids(page), c.expected);
    }
}

TEST_F(MessagePagesTest, RecordsCarryTheirColumns) {
    MessagePage page;
    SelectMessagePageById({11}, 2003, true, page);
    ASSERT_EQ(page.size(), 2u);
    const MessageRecord& record = page[0];  // 2002 "I'm raw" from bob
    EXPECT_EQ(record.messageId, 2002);
    EXPECT_EQ(record.body, L"I'm raw");
    EXPECT_EQ(record.sender, L"bob");
    EXPECT_EQ(record.timestamp, TimeOf(2002));
    EXPECT_EQ(record.conversationId, 11);
    EXPECT_EQ(record.rowId, std::stoi(m_history.Value(L"select id from Messages where skype_id = 2002")));
    EXPECT_EQ(record.direction, kDirectionUndecided);
    EXPECT_EQ(record.flags & kFilledByStore, kFilledByStore);
    EXPECT_EQ(record.identity, L"");
    EXPECT_EQ(record.day, TimeOf(2002) / kDay * kDay);
}

TEST_F(MessagePagesTest, PagesByTime) {
    struct Case {
        const char* name;
        std::vector<int> conversations;
        bool backward;
        std::int64_t time;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"newest anywhere", {}, true, -1, Join(Join({5004, 5002, 5001}, Descending(3020, 3001)), Descending(1059, 1033))},
        {"oldest anywhere", {}, false, -1, Join(Ascending(2001, 2029), Ascending(1001, 1022, {1011}))},
        {"after a time, the time itself excluded", {11}, false, TimeOf(2006), Ascending(2007, 2029)},
        {"before a time across conversations", {10, 12}, true, TimeOf(3002), Join({3001}, Descending(1059, 1010, {1011}))},
        {"one second before the next message", {12}, true, TimeOf(3002) + kHour - 1, Descending(3002, 3001)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessagePage page(2);
        SelectMessagePageByTime(c.conversations, c.backward, c.time, page);
        EXPECT_EQ(Ids(page), c.expected);
    }
}

TEST(MessagePagesClosed, WithoutStoreEveryPageIsEmpty) {
    MessagePage page(4);
    EXPECT_EQ(SelectMessagePageById({10}, -1, true, page), 0);
    EXPECT_TRUE(page.empty());
    page.resize(4);
    SelectMessagePageByTime({}, true, -1, page);
    EXPECT_TRUE(page.empty());
}

TEST(MessagePagesLimit, IsFifty) { EXPECT_EQ(MakeLimitClause(), L" limit 50"); }

}  // namespace

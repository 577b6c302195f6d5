/*
 * Tests the message lookups against a populated history that each fixture opens, comparing their
 * results with raw SQL through that history and with the fixture's message times. Deleted,
 * never-stored and conversation-less ids must give each lookup's default and leave outputs
 * untouched. The new-message read is checked for joining rows above a row id with an id range and
 * counting deleted rows in its highest id. The history top is checked across an open, a closed and
 * a different store.
 */
#include "MessageLookups.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "HistoryConnection.h"
#include "PopulatedHistory.h"
#include "StoreTestSupport.h"

namespace {

using statementstest::FixtureMessages;
using statementstest::kDay;
using statementstest::OpenedHistory;

// Linear search of the fixture list; -1 for an id not in the fixture, such as 9999.
std::int64_t TimeOf(int messageId) {
    for (const auto& m : FixtureMessages())
        if (m.skypeId == messageId) return m.timestamp;
    return -1;
}

class MessageLookupsTest : public testing::Test {
protected:
    // Constructed before each test body and closed after it, so every test reads a freshly
    // populated history.
    OpenedHistory m_history;
};

TEST_F(MessageLookupsTest, SingleMessageWithItsConversationIdentity) {
    MessageRecord record;
    ASSERT_TRUE(SelectMessageById(3002, record));
    EXPECT_EQ(record.messageId, 3002);
    EXPECT_EQ(record.body, L"Group night 1 after");
    EXPECT_EQ(record.sender, L"bob");
    EXPECT_EQ(record.timestamp, TimeOf(3002));
    EXPECT_EQ(record.conversationId, 12);
    EXPECT_EQ(record.identity, L"#me/$alice;d'art");
    // Compared with Messages.id read directly, so the record carries the stored row id and not a
    // position in some result.
    EXPECT_EQ(record.rowId, std::stoi(m_history.Value(L"select id from Messages where skype_id = 3002")))
        << "the live message's place among the messages of its second";
    EXPECT_EQ(record.flags, kFilledByStore);
    EXPECT_EQ(record.direction, kDirectionUndecided);
    // The day is the time truncated down to a multiple of kDay, the start of its UTC day.
    EXPECT_EQ(record.day, TimeOf(3002) / kDay * kDay);

    // A sentinel body shows that a failed lookup writes nothing into the record it was given.
    for (int missing : {1011, 4001, 9999}) {  // deleted, deleted, not stored
        MessageRecord untouched;
        untouched.body = L"as before";
        EXPECT_FALSE(SelectMessageById(missing, untouched)) << missing;
        EXPECT_EQ(untouched.body, L"as before");
    }
}

TEST_F(MessageLookupsTest, LookupsByMessageAndTheirDefaults) {
    struct Case {
        int messageId;
        std::wstring displayName;
        std::wstring identity;
        int conversationId;
    };
    // 5001 has an identity but no display name; the last three rows expect every lookup's default,
    // "" or -1.
    const Case cases[] = {
        {3005, L"Art d'Eco", L"#me/$alice;d'art", 12},
        {2002, L"Bob O'Brien", L"bob", 11},
        {5001, L"", L"carol", 14},
        {1060, L"", L"", -1},  // deleted
        {4003, L"", L"", -1},  // in a conversation of deleted messages only
        {9999, L"", L"", -1},  // not stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messageId);
        EXPECT_EQ(SelectConversationDisplayNameByMessage(c.messageId), c.displayName);
        EXPECT_EQ(SelectConversationIdentityByMessage(c.messageId), c.identity);
        EXPECT_EQ(SelectConversationIdByMessage(c.messageId), c.conversationId);
        // For 9999 TimeOf gives -1, so the lookup by that time must find no conversation either;
        // for 1060 the deleted message's time must not lead to its conversation.
        EXPECT_EQ(SelectConversationIdByTimestamp(TimeOf(c.messageId)), c.conversationId);
    }
}

TEST_F(MessageLookupsTest, MemberNamesOfTheMessagesConversation) {
    TextList names;
    SelectMessageMemberNames(3001, names);
    // Sorted because the lookup promises no order of names.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (TextList{L"alice", L"bob", L"carol", L"me"}));
    TextList none;
    // 4001 is deleted, so the output stays empty instead of listing its conversation's members.
    SelectMessageMemberNames(4001, none);
    EXPECT_TRUE(none.empty());
}

// What a new-message event reads: the visible messages stored above a row
// id and the ones it names, and the highest row id, deleted rows included.
TEST_F(MessageLookupsTest, NewMessageRowsAboveARowIdAndByTheirIds) {
    // Read before the two inserts below, so each case asks for the rows added after this point.
    const std::int64_t top = std::stoll(m_history.Value(L"select max(id) from Messages"));
    const HistoryTop read = SelectHistoryTop();
    EXPECT_EQ(read.highest, std::optional<std::int64_t>(top));
    // 7001 is visible and 7002 is marked deleted, so the highest row id rises by two while only
    // 7001 can be returned.
    m_history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date, type, "
                      L"isdeleted) values ('new', 10, 2, 7001, 1700000000, 1699920000, 61, null), "
                      L"('gone', 10, 2, 7002, 1700000000, 1699920000, 61, 1)");
    struct Case {
        const char* name;
        std::optional<std::int64_t> above;
        int first, last;
        std::vector<int> expected;
    };
    // The range is first < id <= last: 1008..1011 names 1009, 1010 and the deleted 1011; above top
    // lies only the visible 7001. With first equal to last (7002, 7002) nothing is named.
    const Case cases[] = {
        {"named ones (1011 deleted) and the rows above", top, 1008, 1011, {1009, 1010, 7001}},
        {"no row id: only the named ones", std::nullopt, 1008, 1011, {1009, 1010}},
        {"nothing named", top, 7002, 7002, {7001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMessageRows rows;
        ASSERT_TRUE(SelectNewMessageRows(c.above, c.first, c.last, 10, rows));
        EXPECT_EQ(rows.highest, top + 2);
        // No other file was opened between the two reads, so the open number must not change.
        EXPECT_EQ(rows.open, read.open);
        std::vector<int> ids;
        for (const MessageRecord& record : rows.records) ids.push_back(record.messageId);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.expected);
    }
    NewMessageRows limited;
    // Three messages qualify (1009, 1010, 7001); the limit of 2 must cut the result.
    ASSERT_TRUE(SelectNewMessageRows(top, 1008, 1011, 2, limited));
    EXPECT_EQ(limited.records.size(), 2u);
    MessageRecord byId;
    ASSERT_TRUE(SelectMessageById(7001, byId));
    NewMessageRows one;
    // 7001 is both above top and in the range 7000..7001, yet must come back once.
    ASSERT_TRUE(SelectNewMessageRows(top, 7000, 7001, 10, one));
    ASSERT_EQ(one.records.size(), 1u);
    EXPECT_EQ(one.records.front(), byId) << "read as the single-message lookup reads it";
}

// The file the store reads, told apart from the one it read before, and
// its highest row id: 0 in a history without messages, none while the store
// is closed.
TEST(HistoryTopTest, TheOpenAndTheHighestRowIdOfTheFileTheStoreReads) {
    // The history lives only inside this lambda, so the store is closed again once it returns.
    const HistoryTop populated = [] {
        const OpenedHistory history;
        const HistoryTop top = SelectHistoryTop();
        EXPECT_EQ(top.highest, std::optional<std::int64_t>(std::stoll(history.Value(L"select max(id) from Messages"))));
        EXPECT_EQ(top.open, HistoryOpenNumber());
        return top;
    }();
    // With no store open, no highest id is given and the open number stays at the last file's.
    const HistoryTop closed = SelectHistoryTop();
    EXPECT_EQ(closed.highest, std::nullopt);
    EXPECT_EQ(closed.open, populated.open) << "no other file was opened";
    // A history with tables but no messages: highest is 0, and its open number must exceed the
    // earlier file's.
    const OpenedHistory empty(OpenedHistory::Content::SchemaOnly);
    const HistoryTop other = SelectHistoryTop();
    EXPECT_EQ(other.highest, std::optional<std::int64_t>(0));
    EXPECT_GT(other.open, populated.open);
}

TEST_F(MessageLookupsTest, TimestampIncludesDeletedMessages) {
    EXPECT_EQ(SelectMessageTimestamp(1060), TimeOf(1060));
    EXPECT_EQ(SelectMessageTimestamp(4001), TimeOf(4001));
    EXPECT_EQ(SelectMessageTimestamp(2002), TimeOf(2002));
    // 1060 and 4001 are deleted yet give their times; only the unstored 9999 gives 0.
    EXPECT_EQ(SelectMessageTimestamp(9999), 0);
}

}  // namespace

/*
 * Runs the import script against an ImportWorld, which pairs a messenger main.db with a history
 * database, and checks the history's Messages and Users rows afterwards. The fixture gives each
 * test two contacts and two conversations: 10, one-to-one with alice, and 11, a group of type 2.
 * Each test adds messenger messages, and sometimes earlier history rows, imports a batch of
 * conversation ids and compares ordered query results. The cases cover which messages come back,
 * which history rows are replaced, rollback after a failed insert, a quoted database path, an
 * empty batch and the account's own messages.
 */
#include "ImportScript.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "ImportFixture.h"
#include "MessagePages.h"
#include "ScriptExecutor.h"

namespace {

using testsupport::HistoryRows;

class ImportScriptTest : public testing::Test {
protected:
    void SetUp() override {
        m_aliceContact = m_world.AddContact("alice");
        m_bobContact = m_world.AddContact("bob");
        m_world.AddConversation(10, "alice");
        // The third argument ends up in the history's type column: rows of conversation 11 are
        // expected with type 2, those of 10 with 1.
        m_world.AddConversation(11, "#bob/$alice;1", 2);
    }

    importtest::ImportWorld m_world;
    std::int64_t m_aliceContact = 0;
    std::int64_t m_bobContact = 0;
};

TEST_F(ImportScriptTest, BringsInEveryMessageWithBodyWhoeverWroteIt) {
    // 2015-05-15 18:52:39 UTC: day 1431648000, 67959 s into it.
    m_world.AddMessage(101, 10, "alice", "hello");
    // Empty and NULL bodies both fail the where clause, so neither message reaches the history.
    m_world.AddMessage(102, 10, "alice", "");          // empty body
    m_world.AddMessage(103, 10, "alice", std::nullopt);  // no body
    m_world.AddMessage(104, 10, "stranger", "who?");     // author without a contact
    // Conversation 12 has no conversation row in main.db, so the inner join drops this message
    // even though 12 is in the batch.
    m_world.AddMessage(105, 12, "alice", "no such conversation");
    m_world.AddMessage(201, 11, "bob", "in the group");

    EXPECT_EQ(ImportConversationsFromMainDb({m_world.MainDbPath(), {10, 11, 12}}), 0);

    // skype_date is timestamp / 86400 * 86400 and skype_time the remainder: 1431715959 / 86400 =
    // 16570 whole days, 16570 * 86400 = 1431648000, and 1431715959 - 1431648000 = 67959.
    EXPECT_EQ(m_world.History().Rows(L"select skype_id, conv_id, sender_id, type, skype_timestamp, skype_date, "
                                     L"skype_time, body, isdeleted from Messages order by skype_id"),
              (HistoryRows{
                  {L"101", L"10", std::to_wstring(m_aliceContact), L"1", L"1431715959", L"1431648000", L"67959",
                   L"hello", L"<null>"},
                  {L"104", L"10", L"-1", L"1", L"1431715959", L"1431648000", L"67959", L"who?", L"<null>"},
                  {L"201", L"11", std::to_wstring(m_bobContact), L"2", L"1431715959", L"1431648000", L"67959",
                   L"in the group", L"<null>"},
              }));
    // The only Users row is the one made for the author without a contact, under skype_id -1,
    // matching the sender_id of message 104; alice and bob need none because their messages carry
    // their contact ids.
    EXPECT_EQ(m_world.History().Rows(L"select skype_id, name, displayname, isauthorized from Users"),
              (HistoryRows{{L"-1", L"stranger", L"stranger", L"<null>"}}));
}

TEST_F(ImportScriptTest, ReplacesOnlyTheRowsItBringsBack) {
    m_world.AddMessage(101, 10, "alice", "first");
    m_world.AddMessage(102, 10, "alice", "");         // the messenger emptied it
    m_world.AddMessage(103, 10, "stranger", "back");  // its author's contact went
    m_world.AddMessage(105, 10, "alice", "last");
    m_world.AddMessage(201, 11, "bob", "other conversation");
    // A soft-deleted copy: the delete removes it and the insert writes a fresh row, so isdeleted
    // comes back NULL.
    m_world.AddHistoryMessage(101, 10, L"first", /*deleted=*/true);
    // In the messenger, 102 now has an empty body and fails the where clause, so the delete's
    // subquery never names it and this row stays.
    m_world.AddHistoryMessage(102, 10, L"kept: no longer in the messenger as text");
    m_world.AddHistoryMessage(103, 10, L"replaced: its author has no contact now");
    m_world.AddHistoryMessage(104, 10, L"kept: the messenger dropped it");
    m_world.AddHistoryMessage(105, 10, L"last");
    // 201 belongs to conversation 11, outside the batch, so the delete's conv_id condition spares
    // it.
    m_world.AddHistoryMessage(201, 11, L"outside the batch");

    EXPECT_EQ(ImportConversationsFromMainDb({m_world.MainDbPath(), {10}}), 0);

    EXPECT_EQ(m_world.Messages(), (HistoryRows{
                                      {L"101", L"10", L"first", L"<null>"},  // deleted, and back
                                      {L"102", L"10", L"kept: no longer in the messenger as text", L"<null>"},
                                      {L"103", L"10", L"back", L"<null>"},  // whoever wrote it
                                      {L"104", L"10", L"kept: the messenger dropped it", L"<null>"},
                                      {L"105", L"10", L"last", L"<null>"},
                                      {L"201", L"11", L"outside the batch", L"<null>"},
                                  }));
    // A second import changes nothing.
    EXPECT_EQ(ImportConversationsFromMainDb({m_world.MainDbPath(), {10}}), 0);
    // Still six rows and one user: the second run deletes and reinserts the same messages, and the
    // author without a contact is not added twice.
    EXPECT_EQ(m_world.History().Value(L"select count(*) from Messages"), L"6");
    EXPECT_EQ(m_world.History().Value(L"select count(*) from Users"), L"1");
}

TEST_F(ImportScriptTest, AFailedInsertLeavesTheEarlierRows) {
    enginetest::RecordedPauses pauses;
    m_world.AddMessage(101, 10, "alice", "new text");
    m_world.AddHistoryMessage(101, 10, L"old text");
    // The trigger aborts the insert after the delete has already run inside the transaction; the
    // expected rows show the rollback bringing the old text back.
    m_world.History().Execute(L"create trigger refuse before insert on Messages when new.body = 'new text' "
                              L"begin select raise(abort, 'refused'); end");

    EXPECT_NE(ImportConversationsFromMainDb({m_world.MainDbPath(), {10}}), 0);

    EXPECT_EQ(m_world.Messages(), (HistoryRows{{L"101", L"10", L"old text", L"<null>"}}));
    // The number of recorded pauses is expected to equal kScriptAttempts, so ExecuteScript went on
    // retrying the failing script.
    EXPECT_EQ(pauses.Pauses().size(), static_cast<size_t>(kScriptAttempts));
}

TEST(ImportScriptQuoteTest, AMainDbPathWithAQuoteImports) {
    // The account folder name holds apostrophes, which reach the attach statement through
    // QuoteSqlText.
    importtest::ImportWorld world(L"O'Neil's account");
    world.AddContact("alice");
    world.AddConversation(10, "alice");
    world.AddMessage(101, 10, "alice", "quoted path");

    EXPECT_EQ(ImportConversationsFromMainDb({world.MainDbPath(), {10}}), 0);

    EXPECT_EQ(world.Messages(), (HistoryRows{{L"101", L"10", L"quoted path", L"<null>"}}));
}

TEST_F(ImportScriptTest, AnEmptyBatchRunsNothing) {
    m_world.AddMessage(101, 10, "alice", "never");
    // An empty batch returns 1 before any script is built, so the message is never imported.
    EXPECT_EQ(ImportConversationsFromMainDb({m_world.MainDbPath(), {}}), 1);
    EXPECT_EQ(m_world.History().Value(L"select count(*) from Messages"), L"0");
}

}  // namespace

// A messenger file that does not list the account's own user among its
// contacts, as version 66 files need not, and a version 70 file whose row
// for it is gone.
struct OwnerShape {
    // Label passed to SCOPED_TRACE so a failure names its shape.
    const char* name;
    testsupport::MainDbSchema schema;
    // When true, the owner's contact row is added and then deleted.
    bool ownerRowDeleted;
};

TEST(ImportOwnMessagesTest, OwnMessagesArriveOnceUnderTheAccountsName) {
    const OwnerShape shapes[] = {
        {"version 66 without the owner's contact row", testsupport::MainDbSchema::V66, false},
        {"version 70 with the owner's contact row deleted", testsupport::MainDbSchema::V70, true},
    };
    for (const OwnerShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        importtest::ImportWorld world(L"Account", shape.schema);
        testsupport::MainDb& messenger = world.Messenger();
        // The account row supplies the owner's name, and its fullname becomes the displayname of
        // the history user made for the owner.
        messenger.AddAccount({.id = 1, .skypename = "kv.owner", .fullname = "Alex Owner"});
        if (shape.ownerRowDeleted) {
            // Added only to be deleted, leaving a V70 file whose Contacts table lacks the owner.
            messenger.AddContact({.skypename = "kv.owner", .displayname = "Alex", .isauthorized = std::nullopt});
            messenger.Execute("delete from Contacts where skypename = 'kv.owner'");
        }
        const std::int64_t bob = world.AddContact("bob");
        world.AddConversation(10, "bob");
        world.AddConversation(11, "#kv.owner/$bob;1", 2);
        world.AddMessage(101, 10, "bob", "hi", 1431715900);
        world.AddMessage(102, 10, "kv.owner", "hello bob", 1431715960);
        world.AddMessage(103, 11, "kv.owner", "hello group", 1431716020);
        // The history as it was before own messages were kept: bob's only.
        world.History().Execute(L"insert into Users (skype_id, displayname, name, isauthorized) values (" +
                                std::to_wstring(bob) + L", 'bob', 'bob', 1)");
        world.History().Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp) "
                                L"values ('hi', 10, " + std::to_wstring(bob) + L", 101, 1431715900)");

        // Two runs: the expected Users table still has one row for the owner, so a repeat neither
        // duplicates it nor changes bob's earlier row.
        for (int run = 0; run < 2; ++run) EXPECT_EQ(ImportConversationsFromMainDb({world.MainDbPath(), {10, 11}}), 0);

        EXPECT_EQ(world.History().Rows(L"select skype_id, name, displayname, isauthorized from Users "
                                       L"order by skype_id"),
                  (HistoryRows{{L"-1", L"kv.owner", L"Alex Owner", L"<null>"},
                               {std::to_wstring(bob), L"bob", L"bob", L"1"}}));
        // The grid's rows come from this page, with the sender's name.
        MessagePage page;
        SelectMessagePage({}, std::nullopt, true, page);
        std::vector<std::pair<int, std::wstring>> senders;
        for (const MessageRecord& record : page) senders.emplace_back(record.messageId, record.sender);
        // Expected newest first by timestamp: 103, then 102, then 101.
        EXPECT_EQ(senders, (std::vector<std::pair<int, std::wstring>>{
                               {103, L"kv.owner"}, {102, L"kv.owner"}, {101, L"bob"}}));

        // A contact added afterwards arrives under its own id.
        const std::int64_t erin = world.AddContact("erin");
        world.AddMessage(104, 11, "erin", "late joiner", 1431716080);
        // Only conversation 11 is imported again: 103 keeps -1 because kv.owner still has no
        // contact, and erin, now a contact, gets her contact id.
        EXPECT_EQ(ImportConversationsFromMainDb({world.MainDbPath(), {11}}), 0);
        EXPECT_EQ(world.History().Rows(L"select skype_id, sender_id from Messages order by skype_id"),
                  (HistoryRows{{L"101", std::to_wstring(bob)},
                               {L"102", L"-1"},
                               {L"103", L"-1"},
                               {L"104", std::to_wstring(erin)}}));
    }
}

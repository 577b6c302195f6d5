#include "ImportScript.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "ImportFixture.h"
#include "ScriptExecutor.h"

namespace {

using testsupport::HistoryRows;

class ImportScriptTest : public testing::Test {
protected:
    void SetUp() override {
        m_aliceContact = m_world.AddContact("alice");
        m_bobContact = m_world.AddContact("bob");
        m_world.AddConversation(10, "alice");
        m_world.AddConversation(11, "#bob/$alice;1", 2);
    }

    importtest::ImportWorld m_world;
    std::int64_t m_aliceContact = 0;
    std::int64_t m_bobContact = 0;
};

TEST_F(ImportScriptTest, BringsInEveryMessageWithBodyAndKnownAuthor) {
    // 2015-05-15 18:52:39 UTC: day 1431648000, 67959 s into it.
    m_world.AddMessage(101, 10, "alice", "hello");
    m_world.AddMessage(102, 10, "alice", "");          // empty body
    m_world.AddMessage(103, 10, "alice", std::nullopt);  // no body
    m_world.AddMessage(104, 10, "stranger", "who?");     // author without a contact
    m_world.AddMessage(201, 11, "bob", "in the group");

    EXPECT_EQ(ImportConversationsFromMainDb({m_world.MainDbPath(), {10, 11}}), 0);

    EXPECT_EQ(m_world.History().Rows(L"select skype_id, conv_id, sender_id, type, skype_timestamp, skype_date, "
                                     L"skype_time, body, isdeleted from Messages order by skype_id"),
              (HistoryRows{
                  {L"101", L"10", std::to_wstring(m_aliceContact), L"1", L"1431715959", L"1431648000", L"67959",
                   L"hello", L"<null>"},
                  {L"201", L"11", std::to_wstring(m_bobContact), L"2", L"1431715959", L"1431648000", L"67959",
                   L"in the group", L"<null>"},
              }));
}

TEST_F(ImportScriptTest, ReplacesOnlyTheRowsItBringsBack) {
    m_world.AddMessage(101, 10, "alice", "first");
    m_world.AddMessage(102, 10, "alice", "");         // the messenger emptied it
    m_world.AddMessage(103, 10, "stranger", "gone");  // its author's contact went
    m_world.AddMessage(105, 10, "alice", "last");
    m_world.AddMessage(201, 11, "bob", "other conversation");
    m_world.AddHistoryMessage(101, 10, L"first", /*deleted=*/true);
    m_world.AddHistoryMessage(102, 10, L"kept: no longer in the messenger as text");
    m_world.AddHistoryMessage(103, 10, L"kept: author unknown now");
    m_world.AddHistoryMessage(104, 10, L"kept: the messenger dropped it");
    m_world.AddHistoryMessage(105, 10, L"last");
    m_world.AddHistoryMessage(201, 11, L"outside the batch");

    EXPECT_EQ(ImportConversationsFromMainDb({m_world.MainDbPath(), {10}}), 0);

    EXPECT_EQ(m_world.Messages(), (HistoryRows{
                                      {L"101", L"10", L"first", L"<null>"},  // deleted, and back
                                      {L"102", L"10", L"kept: no longer in the messenger as text", L"<null>"},
                                      {L"103", L"10", L"kept: author unknown now", L"<null>"},
                                      {L"104", L"10", L"kept: the messenger dropped it", L"<null>"},
                                      {L"105", L"10", L"last", L"<null>"},
                                      {L"201", L"11", L"outside the batch", L"<null>"},
                                  }));
    // A second import changes nothing.
    EXPECT_EQ(ImportConversationsFromMainDb({m_world.MainDbPath(), {10}}), 0);
    EXPECT_EQ(m_world.History().Value(L"select count(*) from Messages"), L"6");
}

TEST_F(ImportScriptTest, AFailedInsertLeavesTheEarlierRows) {
    enginetest::RecordedPauses pauses;
    m_world.AddMessage(101, 10, "alice", "new text");
    m_world.AddHistoryMessage(101, 10, L"old text");
    m_world.History().Execute(L"create trigger refuse before insert on Messages when new.body = 'new text' "
                              L"begin select raise(abort, 'refused'); end");

    EXPECT_NE(ImportConversationsFromMainDb({m_world.MainDbPath(), {10}}), 0);

    EXPECT_EQ(m_world.Messages(), (HistoryRows{{L"101", L"10", L"old text", L"<null>"}}));
    EXPECT_EQ(pauses.Pauses().size(), static_cast<size_t>(kScriptAttempts));
}

TEST(ImportScriptQuoteTest, AMainDbPathWithAQuoteImports) {
    importtest::ImportWorld world(L"O'Neil's account");
    world.AddContact("alice");
    world.AddConversation(10, "alice");
    world.AddMessage(101, 10, "alice", "quoted path");

    EXPECT_EQ(ImportConversationsFromMainDb({world.MainDbPath(), {10}}), 0);

    EXPECT_EQ(world.Messages(), (HistoryRows{{L"101", L"10", L"quoted path", L"<null>"}}));
}

TEST_F(ImportScriptTest, AnEmptyBatchRunsNothing) {
    m_world.AddMessage(101, 10, "alice", "never");
    EXPECT_EQ(ImportConversationsFromMainDb({m_world.MainDbPath(), {}}), 1);
    EXPECT_EQ(m_world.History().Value(L"select count(*) from Messages"), L"0");
}

}  // namespace

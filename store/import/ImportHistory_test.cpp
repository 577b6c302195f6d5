#include "ImportHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "FakeMessenger.h"
#include "ImportFixture.h"

namespace {

using fakemessenger::FakeSkype;
using testsupport::HistoryRows;

// Every report as text, the percentage after "|".
class RecordingListener : public ImportListener {
public:
    void OnAttaching() override { reports.push_back(kImportAttachingText); }
    void OnCounts(const ImportCounts& counts) override {
        reports.push_back(ImportStatusText(counts) + L"|" + std::to_wstring(ImportPercent(counts)));
    }
    std::vector<std::wstring> reports;
};

class ImportHistoryTest : public testing::Test {
protected:
    void SetUp() override { m_world.AddContact("alice"); }

    // n conversations 1..n, each with one message of id 1000 + its id.
    void AddConversations(int n) {
        testsupport::MainDb::Transaction transaction(m_world.Messenger());
        for (int id = 1; id <= n; ++id) {
            m_world.AddConversation(id, "c" + std::to_string(id));
            m_world.AddMessage(1000 + id, id, "alice", "text " + std::to_string(id));
        }
        transaction.Commit();
    }
    fakemessenger::Ptr<FakeSkype> Account(const std::vector<LONG>& chatIds) {
        auto account = fakemessenger::MakeSkype(L"me");
        account->skypeDbPath = m_world.MainDbPath();
        account->chats = fakemessenger::MakeChats(chatIds);
        return account;
    }
    ImportOutcome Run(FakeSkype& account, const std::function<bool()>& cancelled = [] { return false; }) {
        return ImportHistory(account, m_listener, cancelled);
    }
    std::wstring ImportedCount() const { return m_world.History().Value(L"select count(*) from Messages"); }

    importtest::ImportWorld m_world;
    RecordingListener m_listener;
    enginetest::RecordedPauses m_pauses;
};

TEST_F(ImportHistoryTest, WalksEveryChatInBatchesAndReportsEach) {
    AddConversations(25);
    std::vector<LONG> ids;
    for (LONG id = 1; id <= 25; ++id) ids.push_back(id);
    auto account = Account(ids);

    const ImportOutcome outcome = Run(*account);

    EXPECT_EQ(outcome.skipped, 0);
    EXPECT_EQ(outcome.total, 25);
    EXPECT_EQ(ImportedCount(), L"25");
    // 25 chats go in batches of 5; the bar ends full.
    EXPECT_EQ(m_listener.reports, (std::vector<std::wstring>{
                                      L"Attaching to Skype...",
                                      L"0 of 25 chats ( skipped : 0 )|0",
                                      L"5 of 25 chats ( skipped : 0 )|20",
                                      L"10 of 25 chats ( skipped : 0 )|40",
                                      L"15 of 25 chats ( skipped : 0 )|60",
                                      L"20 of 25 chats ( skipped : 0 )|80",
                                      L"25 of 25 chats ( skipped : 0 )|100",
                                  }));
}

TEST_F(ImportHistoryTest, NoChatsRunsNoBatch) {
    auto account = Account({});
    const ImportOutcome outcome = Run(*account);
    EXPECT_EQ(outcome.skipped, 0);
    EXPECT_EQ(outcome.total, 0);
    EXPECT_EQ(m_listener.reports,
              (std::vector<std::wstring>{L"Attaching to Skype...", L"0 of 0 chats ( skipped : 0 )|0"}));
}

TEST_F(ImportHistoryTest, LeavesOutUntrackedChatsWithoutCountingThem) {
    AddConversations(15);
    for (int id = 11; id <= 15; ++id) m_world.Untrack(id, L"c" + std::to_wstring(id));
    std::vector<LONG> ids;
    for (LONG id = 1; id <= 15; ++id) ids.push_back(id);
    auto account = Account(ids);

    const ImportOutcome outcome = Run(*account);

    // The second batch holds only untracked chats: no script, nothing skipped.
    EXPECT_EQ(outcome.skipped, 0);
    EXPECT_EQ(outcome.total, 15);
    EXPECT_EQ(ImportedCount(), L"10");
    EXPECT_EQ(m_world.History().Value(L"select count(*) from Messages where conv_id > 10"), L"0");
    EXPECT_EQ(m_listener.reports.back(), L"15 of 15 chats ( skipped : 0 )|100");
}

TEST_F(ImportHistoryTest, FailedAndDroppedBatchesCountTheirChatsAsSkipped) {
    AddConversations(30);
    std::vector<LONG> ids;
    for (LONG id = 1; id <= 30; ++id) ids.push_back(id);
    auto account = Account(ids);
    // Batches of 5: the second fails in the database (a refusing trigger),
    // the fourth is dropped when its third chat cannot be read.
    m_world.History().Execute(L"create trigger refuse before insert on Messages when new.conv_id = 7 "
                              L"begin select raise(abort, 'refused'); end");
    account->chats->nullAt = 18;

    const ImportOutcome outcome = Run(*account);

    EXPECT_EQ(outcome.skipped, 10);
    EXPECT_EQ(outcome.total, 30);
    EXPECT_EQ(ImportedCount(), L"20");
    EXPECT_EQ(m_listener.reports[3], L"10 of 30 chats ( skipped : 5 )|33");
    EXPECT_EQ(m_listener.reports[5], L"20 of 30 chats ( skipped : 10 )|66");
    EXPECT_EQ(m_listener.reports.back(), L"30 of 30 chats ( skipped : 10 )|100");
}

TEST_F(ImportHistoryTest, ABusyHistoryCountsEveryBatchAsSkipped) {
    AddConversations(12);
    std::vector<LONG> ids;
    for (LONG id = 1; id <= 12; ++id) ids.push_back(id);
    auto account = Account(ids);
    ImportOutcome outcome;
    {
        testsupport::HistoryDbLock lock(m_world.History().Path(), testsupport::HistoryDbLock::Kind::Reserved);
        outcome = Run(*account);
    }
    EXPECT_EQ(outcome.skipped, 12);
    EXPECT_EQ(outcome.total, 12);
    EXPECT_EQ(ImportedCount(), L"0");
}

TEST_F(ImportHistoryTest, CancelStopsBeforeTheNextBatch) {
    AddConversations(20);
    std::vector<LONG> ids;
    for (LONG id = 1; id <= 20; ++id) ids.push_back(id);
    auto account = Account(ids);
    int asked = 0;

    const ImportOutcome outcome = Run(*account, [&] { return ++asked > 2; });

    EXPECT_EQ(outcome.skipped, kImportCancelled);
    EXPECT_EQ(outcome.total, kImportCancelled);
    EXPECT_EQ(ImportedCount(), L"10");  // two batches of 5
}

TEST_F(ImportHistoryTest, AnAccountThatCannotBeReadEndsBeforeAnyBatch) {
    AddConversations(3);
    const struct {
        const char* name;
        void (*breakIt)(FakeSkype&);
    } cases[] = {
        {"SkypeDbPath", [](FakeSkype& a) { a.skypeDbPathFailWith = E_FAIL; }},
        {"Chats", [](FakeSkype& a) { a.chatsFailWith = E_FAIL; }},
        {"Count", [](FakeSkype& a) { a.chats->failWith = E_FAIL; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto account = Account({1, 2, 3});
        c.breakIt(*account);
        m_listener.reports.clear();
        const ImportOutcome outcome = Run(*account);
        EXPECT_EQ(outcome.skipped, kImportAccountFailed);
        EXPECT_EQ(outcome.total, kImportAccountFailed);
        EXPECT_EQ(m_listener.reports, std::vector<std::wstring>{L"Attaching to Skype..."});
    }
    EXPECT_EQ(ImportedCount(), L"0");
}

}  // namespace

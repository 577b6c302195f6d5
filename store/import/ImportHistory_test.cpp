/*
 * Calls ImportHistory directly over an ImportWorld, mostly with fake accounts, and records every
 * listener report as status text and percentage to check batching and progress. The cases cover no
 * chats and switched-off chats, including one whose history row was cleared. Others cover batches
 * refused by a trigger or dropped on an unreadable chat, a locked history, and cancellation. The
 * last cases are accounts that fail before the loop, both fake ones and the server library's over
 * a damaged main.db file.
 */
#include "ImportHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DamagedFile.h"
#include "DeletionStatements.h"
#include "EngineTestSupport.h"
#include "FakeMessenger.h"
#include "ImportFixture.h"
#include "ServerLibrary.h"
#include "TempDir.h"

namespace {

using fakemessenger::FakeSkype;
using testsupport::HistoryRows;

// Every report as text, the percentage after "|".
class RecordingListener : public ImportListener {
public:
    void OnAttaching() override { reports.push_back(kImportAttachingText); }
    void OnCounts(const ImportCounts& counts) override {
        // Each counts report becomes, for example, "5 of 25 chats ( skipped : 0 )|20".
        reports.push_back(ImportStatusText(counts) + L"|" + std::to_wstring(ImportPercent(counts)));
    }
    std::vector<std::wstring> reports;
};

class ImportHistoryTest : public testing::Test {
protected:
    // Conversations 1 to n with one message each, and an account with their chats.
    fakemessenger::Ptr<FakeSkype> AccountWithChats(int n) {
        m_world.AddChats(n);
        return m_world.Account(importtest::ChatIds(n));
    }
    // The default cancel callback never stops the import.
    ImportOutcome Run(FakeSkype& account, const std::function<bool()>& cancelled = [] { return false; }) {
        return ImportHistory(account, m_listener, cancelled);
    }
    std::wstring ImportedCount() const { return m_world.ImportedCount(); }

    importtest::ImportWorld m_world;
    RecordingListener m_listener;
    enginetest::RecordedPauses m_pauses;
};

TEST_F(ImportHistoryTest, WalksEveryChatInBatchesAndReportsEach) {
    // Besides the attaching report and the zero count, each of the five batches adds one report 20
    // percent higher.
    auto account = AccountWithChats(25);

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
    auto account = m_world.Account({});
    const ImportOutcome outcome = Run(*account);
    EXPECT_EQ(outcome.skipped, 0);
    EXPECT_EQ(outcome.total, 0);
    // Without chats the loop runs no batch, and ImportPercent answers 0 for total 0.
    EXPECT_EQ(m_listener.reports,
              (std::vector<std::wstring>{L"Attaching to Skype...", L"0 of 0 chats ( skipped : 0 )|0"}));
}

TEST_F(ImportHistoryTest, LeavesOutUntrackedChatsWithoutCountingThem) {
    auto account = AccountWithChats(15);
    // 15 chats give a tenth of 1 and batches of 10, so chats 11 to 15 make up the whole second
    // batch.
    for (int id = 11; id <= 15; ++id) m_world.Untrack(id, L"c" + std::to_wstring(id));

    const ImportOutcome outcome = Run(*account);

    // The second batch holds only untracked chats: no script, nothing skipped.
    EXPECT_EQ(outcome.skipped, 0);
    EXPECT_EQ(outcome.total, 15);
    // Only conversations 1 to 10, one message each, reach the history.
    EXPECT_EQ(ImportedCount(), L"10");
    EXPECT_EQ(m_world.History().Value(L"select count(*) from Messages where conv_id > 10"), L"0");
    EXPECT_EQ(m_listener.reports.back(), L"15 of 15 chats ( skipped : 0 )|100");
}

// The user switched a conversation's history off, then cleared it (its row
// and members go, its messages are marked deleted), and the messenger went
// on writing into it: the import still knows it by its identity and brings
// in none of its messages.
TEST_F(ImportHistoryTest, LeavesOutAnExcludedChatWhoseRowWasCleared) {
    auto account = AccountWithChats(3);
    // Conversation 2 already holds message 1002 in the history before it is switched off.
    m_world.AddHistoryMessage(1002, 2, L"text 2");
    m_world.Untrack(2, L"c2");
    ASSERT_EQ(DeleteConversation(2), 0);
    // A new main.db message, 1102, in the cleared conversation must not be brought in either.
    m_world.AddMessage(1102, 2, "alice", "written while switched off");

    const ImportOutcome outcome = Run(*account);

    EXPECT_EQ(outcome.skipped, 0);
    // Each message reads skype_id:isdeleted, with "shown" for a null isdeleted; only 1002 remains,
    // marked deleted, and 1102 is absent.
    EXPECT_EQ(m_world.History().Value(L"select group_concat(skype_id || ':' || ifnull(isdeleted, 'shown'), ' ') "
                                      L"from (select * from Messages where conv_id = 2 order by skype_id)"),
              L"1002:1");
    // Conversations 1 and 3 import normally.
    EXPECT_EQ(m_world.History().Value(L"select group_concat(skype_id, ' ') from (select skype_id from Messages "
                                      L"where conv_id <> 2 order by skype_id)"),
              L"1001 1003");
}

TEST_F(ImportHistoryTest, FailedAndDroppedBatchesCountTheirChatsAsSkipped) {
    auto account = AccountWithChats(30);
    // Batches of 5: the second fails in the database (a refusing trigger),
    // the fourth is dropped when its third chat cannot be read.
    m_world.History().Execute(L"create trigger refuse before insert on Messages when new.conv_id = 7 "
                              L"begin select raise(abort, 'refused'); end");
    account->chats->nullAt = 18;

    const ImportOutcome outcome = Run(*account);

    // 5 refused plus 5 dropped; the other four batches bring in 20 messages.
    EXPECT_EQ(outcome.skipped, 10);
    EXPECT_EQ(outcome.total, 30);
    EXPECT_EQ(ImportedCount(), L"20");
    // reports[0] is attaching and [1] the zero count, so [3] follows batch two and [5] batch four;
    // 10 of 30 truncates to 33 and 20 of 30 to 66.
    EXPECT_EQ(m_listener.reports[3], L"10 of 30 chats ( skipped : 5 )|33");
    EXPECT_EQ(m_listener.reports[5], L"20 of 30 chats ( skipped : 10 )|66");
    EXPECT_EQ(m_listener.reports.back(), L"30 of 30 chats ( skipped : 10 )|100");
}

TEST_F(ImportHistoryTest, ABusyHistoryCountsEveryBatchAsSkipped) {
    auto account = AccountWithChats(12);
    ImportOutcome outcome;
    {
        // The lock is held for the whole run and released at the block's end, before ImportedCount
        // reads the history.
        testsupport::HistoryDbLock lock(m_world.History().Path(), testsupport::HistoryDbLock::Kind::Reserved);
        outcome = Run(*account);
    }
    // 12 chats make one batch of 10 and one of 2, both failing, so all 12 count.
    EXPECT_EQ(outcome.skipped, 12);
    EXPECT_EQ(outcome.total, 12);
    EXPECT_EQ(ImportedCount(), L"0");
}

TEST_F(ImportHistoryTest, CancelStopsBeforeTheNextBatch) {
    auto account = AccountWithChats(20);
    int asked = 0;

    // The callback answers false on its first two calls, so of 20 chats in fives only batches 1 to
    // 5 and 6 to 10 run before the third check cancels.
    const ImportOutcome outcome = Run(*account, [&] { return ++asked > 2; });

    EXPECT_EQ(outcome.skipped, kImportCancelled);
    EXPECT_EQ(outcome.total, kImportCancelled);
    EXPECT_EQ(ImportedCount(), L"10");  // two batches of 5
}

TEST_F(ImportHistoryTest, AnAccountThatCannotBeReadEndsBeforeAnyBatch) {
    m_world.AddChats(3);
    // Each case breaks one account call that ReadAccount makes, before any batch.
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
        // A fresh account per case so one break does not carry into the next.
        auto account = m_world.Account({1, 2, 3});
        c.breakIt(*account);
        // Cleared per case: a failing read must leave only the attaching report, never a counts
        // report.
        m_listener.reports.clear();
        const ImportOutcome outcome = Run(*account);
        EXPECT_EQ(outcome.skipped, kImportAccountFailed);
        EXPECT_EQ(outcome.total, kImportAccountFailed);
        EXPECT_EQ(m_listener.reports, std::vector<std::wstring>{L"Attaching to Skype..."});
    }
    EXPECT_EQ(ImportedCount(), L"0");
}

TEST_F(ImportHistoryTest, TheServersAccountOverAMainDbThatTurnedUnreadableEndsBeforeAnyBatch) {
    m_world.AddChats(3);
    fakemessenger::ServerLibrary server;
    winlib::ComPtr<ISkype> account = server.Follow(m_world.MainDbPath());
    ASSERT_TRUE(account);
    // The messenger's database is closed so the file's bytes can be read and rewritten.
    m_world.Messenger().Close();
    const std::string good = testsupport::ReadFileBytes(m_world.MainDbPath());
    for (const testsupport::FileDamage& damage : testsupport::FileDamages()) {
        SCOPED_TRACE(damage.name);
        // Each damage starts from the good bytes, so the cases do not pile up.
        testsupport::WriteFileBytes(m_world.MainDbPath(), good);
        testsupport::DamageFile(m_world.MainDbPath(), damage);
        m_listener.reports.clear();
        const ImportOutcome outcome = ImportHistory(*account.Get(), m_listener, [] { return false; });
        EXPECT_EQ(outcome.skipped, kImportAccountFailed);
        EXPECT_EQ(outcome.total, kImportAccountFailed);
        EXPECT_EQ(m_listener.reports, std::vector<std::wstring>{L"Attaching to Skype..."});
    }
    EXPECT_EQ(ImportedCount(), L"0");
    // The same account object over the file made whole again imports it all.
    testsupport::WriteFileBytes(m_world.MainDbPath(), good);
    const ImportOutcome outcome = ImportHistory(*account.Get(), m_listener, [] { return false; });
    EXPECT_EQ(outcome.skipped, 0);
    EXPECT_EQ(outcome.total, 3);
    EXPECT_EQ(ImportedCount(), L"3");
}

}  // namespace

#include "HistorySalvage.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "CalendarStatements.h"
#include "EngineTestSupport.h"
#include "FailingWrites.h"
#include "HistoryConnection.h"
#include "HistoryDb.h"
#include "HistoryRefillSignal.h"
#include "HistorySetAside.h"
#include "MainDb.h"
#include "Nardwell.h"
#include "PendingSalvage.h"
#include "SalvageThread.h"
#include "SeamFakes.h"
#include "SqlText.h"
#include "StorePaths.h"
#include "StoreSeams.h"
#include "TempDir.h"
#include "UniqueHandle.h"
#include "UnlistedAuthorsSql.h"
#include "Utf8Conversion.h"

namespace {

using testsupport::HistoryRows;
using testsupport::QueryHistoryDb;
using testsupport::QueryHistoryValue;

// What salvage must carry over, row ids of the history left out.
const wchar_t* const kMessageRows =
    L"select skype_id, body, conv_id, sender_id, skype_timestamp, type, skype_date, skype_time, isdeleted from "
    L"Messages order by skype_id";
const wchar_t* const kOtherRows[] = {
    L"select skype_id, displayname, name, isauthorized from Users order by skype_id",
    L"select skype_id, identity, displayname, type, date from Conversations order by skype_id",
    L"select user_id, convo_id from ConversationsToUsers order by 1, 2",
    L"select message_id, body from Bookmarks order by message_id",
    L"select name, is_allowed from UsersAllowHistory order by name",
};


// A history of a few pages of messages (some deleted), with users,
// conversations and members, bookmarks and permissions; then the first leaf
// of its messages is scribbled over.
class SalvageTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { MakeKept(L""); }

    // `extra`: more rows, written after the fixture's (so on pages the
    // damage spares).
    void MakeKept(const std::wstring& extra) {
        testsupport::CreateHistoryDb(Kept(), 18);
        std::wstring sql =
            L"begin;"
            L"insert into Users (skype_id, displayname, name, isauthorized) values (11, 'Ann', 'ann', 1), "
            L"(12, 'Bob', 'bob', 0);"
            L"insert into Conversations (skype_id, identity, displayname, type, date) values (21, 'ann', 'Ann', 1, "
            L"100), (22, 'grp', 'Group', 2, 200);"
            L"insert into ConversationsToUsers (user_id, convo_id) values (11, 21), (11, 22), (12, 22);"
            L"insert into Bookmarks (message_id, body) values (1001, 'lost message'), (1250, 'late');"
            L"insert into UsersAllowHistory (name, is_allowed) values ('grp', 0), ('ann', 1);";
        std::wstring messages;
        for (int i = 1; i <= 300; ++i) {
            messages += std::wstring(i > 1 ? L", " : L"") + L"(" + std::to_wstring(1000 + i) + L", 'message " +
                        std::to_wstring(i) + L" of a conversation that goes on for a while', " +
                        (i % 2 ? L"21" : L"22") + L", 11, " + std::to_wstring(1600000000 + i * 60) + L", " +
                        (i % 50 == 7 ? L"1" : L"null") + L")";
        }
        testsupport::ExecuteHistorySql(Kept(), sql + testsupport::WrittenMessagesSql(messages) + extra + L"commit;");
        m_others = QueryOthers(Kept());
        const long long lost = testsupport::ScribbleFirstMessagesLeaf(Kept());
        ASSERT_GT(lost, 0);
        ASSERT_LT(lost, 300);
        m_lost = lost;
        m_damaged = testsupport::ReadFileBytes(Kept());
        // The readable ones, as they were before the damage.
        m_readable = ExpectedMessages(1000 + lost);
    }

    static std::vector<HistoryRows> QueryOthers(const std::wstring& path) {
        std::vector<HistoryRows> rows;
        for (const wchar_t* sql : kOtherRows) rows.push_back(QueryHistoryDb(path, sql));
        return rows;
    }

    // The fixture's messages above a messenger id, as kMessageRows reads them
    // (all of them of 2020-09-13, 1599955200 in UTC).
    HistoryRows ExpectedMessages(long long aboveSkypeId) const {
        HistoryRows rows;
        for (int i = 1; i <= 300; ++i) {
            if (1000 + i <= aboveSkypeId) continue;
            rows.push_back({std::to_wstring(1000 + i),
                            L"message " + std::to_wstring(i) + L" of a conversation that goes on for a while",
                            i % 2 ? L"21" : L"22", L"11", std::to_wstring(1600000000 + i * 60), L"1",
                            L"1599955200", std::to_wstring((1600000000 + i * 60) - 1599955200),
                            i % 50 == 7 ? L"1" : L"<null>"});
        }
        return rows;
    }

    std::wstring Kept() const { return m_dir.File(L"tovralin.damaged.db"); }
    std::wstring Fresh() const { return m_dir.File(L"tovralin.db"); }

    testsupport::TempDir m_dir;
    long long m_lost = 0;
    std::string m_damaged;
    std::vector<HistoryRows> m_others;
    HistoryRows m_readable;
};

std::string WayName(const testing::TestParamInfo<bool>& info) { return enginetest::SalvageWayName(info.param); }

TEST_P(SalvageTest, TakesOverEveryReadableRowAndLeavesTheKeptFileAsItWas) {
    testsupport::CreateHistoryDb(Fresh(), 18);
    const enginetest::SalvageLibrary library(GetParam());

    const SalvageOutcome outcome = SalvageDamagedHistory(library.Functions(), Kept(), Fresh());

    EXPECT_EQ(outcome.recovered, GetParam());
    EXPECT_EQ(outcome.messages, static_cast<std::int64_t>(m_readable.size()));
    EXPECT_EQ(outcome.damagedRows, 0);
    EXPECT_FALSE(outcome.writeRefused);
    EXPECT_EQ(QueryHistoryDb(Fresh(), kMessageRows), m_readable);
    // Bookmarks, permissions, users and conversations, whole (the bookmark of
    // a lost message too: its row is readable).
    EXPECT_EQ(QueryOthers(Fresh()), m_others);
    EXPECT_EQ(testsupport::ReadFileBytes(Kept()), m_damaged);
    EXPECT_FALSE(testsupport::FileExists(Kept() + L"-journal"));
}

// The store's shutdown asks a running salvage to stop: a recovery under way
// ends between two of its steps rather than reading the whole kept file, and
// nothing is taken over.
TEST_F(SalvageTest, AStopAskedDuringTheRecoveryEndsItBeforeItHasReadTheFile) {
    testsupport::CreateHistoryDb(Fresh(), 18);
    const enginetest::SalvageLibrary library(true);
    bool recoveredWhole = false;
    seams::SetSalvageRecoveredObserver([&](const std::wstring&) { recoveredWhole = true; });
    int asked = 0;
    SalvageSteps steps;
    steps.stopped = [&asked] { return ++asked > 0; };

    const SalvageOutcome outcome = SalvageDamagedHistory(library.Functions(), Kept(), Fresh(), steps);
    seams::SetSalvageRecoveredObserver({});

    EXPECT_GE(asked, 1);
    EXPECT_FALSE(recoveredWhole) << "the recovery read the whole kept file before the stop was seen";
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(testsupport::QueryHistoryValue(Fresh(), L"select count(*) from Messages"), L"0");
    EXPECT_EQ(testsupport::ReadFileBytes(Kept()), m_damaged);
}

// The mirror may have copied into the fresh history first: what it holds
// stays as it is, nothing is there twice, and the message it holds counts
// among the kept file's messages the history holds.
TEST_P(SalvageTest, LeavesRowsTheFreshHistoryHoldsAsTheyAre) {
    testsupport::CreateHistoryDb(Fresh(), 18);
    const std::wstring mirrored = std::to_wstring(1000 + m_lost + 1);
    testsupport::ExecuteHistorySql(
        Fresh(), L"insert into Messages (skype_id, body) values (" + mirrored + L", 'mirrored');"
                 L"insert into Users (skype_id, displayname, name, isauthorized) values (11, 'Ann', 'ann', 1);"
                 L"insert into Conversations (skype_id, identity, displayname, type, date) values (22, 'grp', "
                 L"'Group', 2, 200);"
                 L"insert into ConversationsToUsers (user_id, convo_id) values (11, 22);"
                 L"insert into Bookmarks (message_id, body) values (1250, 'late');"
                 L"insert into UsersAllowHistory (name, is_allowed) values ('grp', 0);");
    const enginetest::SalvageLibrary library(GetParam());

    const SalvageOutcome outcome = SalvageDamagedHistory(library.Functions(), Kept(), Fresh());

    EXPECT_EQ(outcome.messages, static_cast<std::int64_t>(m_readable.size()));
    EXPECT_EQ(testsupport::QueryHistoryValue(Fresh(), L"select body from Messages where skype_id = " + mirrored),
              L"mirrored");
    EXPECT_EQ(testsupport::QueryHistoryValue(Fresh(), L"select count(*) from Messages"),
              std::to_wstring(m_readable.size()));
    EXPECT_EQ(testsupport::QueryHistoryValue(
                  Fresh(), L"select count(*) from (select skype_id from Messages group by skype_id having count(*) > 1)"),
              L"0");
    EXPECT_EQ(QueryOthers(Fresh()), m_others);
}

// Damaged cells of readable pages: recovery makes a row of nothing but its
// row id of one, and reads a text where an integer belongs in the other; read
// table by table, the first fails to read and the second reads as it is.
// Neither could have been written by us: both stay in the kept file and are
// counted, and every other row is taken over.
TEST_P(SalvageTest, LeavesRowsThatCouldNotHaveBeenWrittenInTheKeptFileAndCountsThem) {
    testsupport::ScribbleMessagesCell(Kept(), 300, testsupport::CellDamage::NullHeader);
    testsupport::ScribbleMessagesCell(Kept(), 299, testsupport::CellDamage::TextForInteger, L"sender_id");
    testsupport::CreateHistoryDb(Fresh(), 18);
    const enginetest::SalvageLibrary library(GetParam());

    const SalvageOutcome outcome = SalvageDamagedHistory(library.Functions(), Kept(), Fresh());

    HistoryRows readable = m_readable;
    readable.resize(readable.size() - 2);  // messages 1299 and 1300
    EXPECT_EQ(outcome.recovered, GetParam());
    EXPECT_EQ(outcome.messages, static_cast<std::int64_t>(readable.size()));
    EXPECT_EQ(outcome.damagedRows, 2);
    EXPECT_EQ(QueryHistoryDb(Fresh(), kMessageRows), readable);
    EXPECT_EQ(testsupport::QueryHistoryValue(Fresh(), L"select count(*) from Messages where skype_id is null or "
                                                      L"typeof(sender_id) <> 'integer'"),
              L"0");
    EXPECT_EQ(QueryOthers(Fresh()), m_others);
}

// A damaged cell that still reads as a row of the declared types, but whose
// time, day, time of day and author are bytes nobody wrote (a time of 1972
// and a sender who is nobody here): left in the kept file and counted, and
// the store's calendar shows no year of it.
TEST_P(SalvageTest, LeavesARowOfTheDeclaredTypesThatNoWriterMadeOutOfTheHistoryAndItsCalendar) {
    for (const wchar_t* column : {L"skype_timestamp", L"skype_date", L"skype_time", L"sender_id"})
        testsupport::ScribbleMessagesCell(Kept(), 300, testsupport::CellDamage::OtherInteger, column);
    ASSERT_EQ(QueryHistoryDb(Kept(), L"select typeof(skype_timestamp), typeof(skype_date), typeof(skype_time), "
                                     L"typeof(sender_id), skype_timestamp < 100000000 from Messages where id = 300"),
              (HistoryRows{{L"integer", L"integer", L"integer", L"integer", L"1"}}))
        << "the scribble did not leave a row of the declared types dated in the 1970s";
    testsupport::CreateHistoryDb(Fresh(), 18);
    const enginetest::SalvageLibrary library(GetParam());

    const SalvageOutcome outcome = SalvageDamagedHistory(library.Functions(), Kept(), Fresh());

    HistoryRows readable = m_readable;
    readable.pop_back();  // message 1300
    EXPECT_EQ(outcome.damagedRows, 1);
    EXPECT_EQ(outcome.messages, static_cast<std::int64_t>(readable.size()));
    EXPECT_EQ(QueryHistoryDb(Fresh(), kMessageRows), readable);
    CheckSqliteLibrary(enginetest::BinFolder());
    OpenHistoryDb(Fresh(), enginetest::BinFolder());
    ASSERT_TRUE(IsHistoryDbOpen());
    std::vector<std::tm> years;
    SelectMessageYears({21, 22}, years);
    CloseHistoryDb();
    std::vector<int> shown;
    for (const std::tm& year : years) shown.push_back(year.tm_year + 1900);
    EXPECT_EQ(shown, std::vector<int>{2020});
}

// The writers of the history keep the fresh history's next free id for the
// next author who is no contact; the salvage likewise keeps the kept file's
// id where it is free. A message whose author lost the Users row (a damaged
// page) keeps no author at all: it stays in the kept file, so the next
// author the mirror numbers does not become its author.
class LostAuthorSalvageTest : public SalvageTest {
protected:
    void SetUp() override {
        MakeKept(L"insert into Users (skype_id, displayname, name) values (-1, 'Me', 'me.owner'), (-2, 'B', 'b'), "
                 L"(-3, 'C', 'c'), (-4, 'D', 'd'), (-5, 'E', 'e'), (-6, 'F', 'f');" +
                 testsupport::WrittenMessagesSql(L"(5001, 'mine', 21, -1, 1700000001, null), "
                                                 L"(5007, 'by someone whose row is lost', 21, -7, 1700000007, null)"));
    }
};

TEST_P(LostAuthorSalvageTest, TheNextAuthorTheMirrorNumbersDoesNotBecomeTheAuthorOfASalvagedMessage) {
    testsupport::CreateHistoryDb(Fresh(), 18);
    const enginetest::SalvageLibrary library(GetParam());

    const SalvageOutcome outcome = SalvageDamagedHistory(library.Functions(), Kept(), Fresh());

    EXPECT_EQ(outcome.damagedRows, 1);
    EXPECT_EQ(outcome.messages, static_cast<std::int64_t>(m_readable.size()) + 1);
    EXPECT_EQ(QueryHistoryValue(Fresh(), L"select count(*) from Messages where skype_id = 5007"), L"0");
    // The mirror meets a message of someone new who is no contact, and
    // numbers them as it numbers every such author.
    const std::wstring mainDbPath = m_dir.File(L"main.db");
    {
        testsupport::MainDb mainDb = testsupport::MainDb::Create(mainDbPath);
        testsupport::MessageRow message;
        message.id = 9001;
        message.convoId = 21;
        message.author = "newcomer";
        message.bodyXml = "hello";
        mainDb.AddMessage(message);
    }
    testsupport::ExecuteHistorySql(
        Fresh(), L"attach database " + QuoteSqlText(mainDbPath) + L" as skypeDb;" +
                     Utf8ToUtf16(unlisted_authors::AddUsers("from skypeDb.Messages mess where mess.id = 9001")) +
                     L"detach database skypeDb;");
    ASSERT_EQ(QueryHistoryValue(Fresh(), L"select skype_id from Users where name = 'newcomer'"), L"-7")
        << "the newcomer got another id than the lost author's: nothing is shown";
    EXPECT_EQ(QueryHistoryDb(Fresh(), L"select m.skype_id from Messages m join Users u on u.skype_id = m.sender_id "
                                      L"where u.name = 'newcomer'"),
              HistoryRows{});
}

INSTANTIATE_TEST_SUITE_P(Ways, LostAuthorSalvageTest, testing::Bool(), WayName);

// Notes in the fresh history at `path` the salvage from `kept` to come, as
// the store does when it sets a damaged file aside.
void NoteSalvage(const std::wstring& path, const std::wstring& kept) {
    testsupport::ExecuteHistorySql(path, PendingSalvageNotes(kept));
}

// Another connection holds the fresh history's write lock past the wait:
// what the salvage could not write is no damage. It ends unfinished with its
// note kept, the user is told it is taken up again, and the run that takes it
// up takes over everything.
TEST_P(SalvageTest, AWriteKeptWaitingByAnotherConnectionLeavesTheSalvageUnfinishedWithItsNote) {
    testsupport::CreateHistoryDb(Fresh(), 18);
    NoteSalvage(Fresh(), Kept());
    const enginetest::SalvageLibrary library(GetParam());
    const testsupport::BusyWaitsPassAtOnce waits;
    std::unique_ptr<testsupport::HistoryDbLock> writer;
    // Taken just before the take-over; let go once a write has waited for it
    // as long as a salvage waits (the wait's last look at the stop), so the
    // write gives up while whatever comes after it could write.
    seams::SetSalvageRecoveredObserver([&](const std::wstring&) {
        writer = std::make_unique<testsupport::HistoryDbLock>(Fresh(), testsupport::HistoryDbLock::Kind::Reserved);
    });
    SalvageSteps steps{PendingSalvageRemoval(Kept()), SalvageGuardsRelease(Kept()), [&] {
                           if (writer && waits.WaitedMs() >= kSalvageLockWaitMs) writer.reset();
                           return false;
                       }};

    const SalvageOutcome outcome = SalvageDamagedHistory(library.Functions(), Kept(), Fresh(), steps);
    seams::SetSalvageRecoveredObserver({});
    writer.reset();

    EXPECT_GT(waits.Waits(), 0) << "no write waited for the other connection";
    EXPECT_TRUE(outcome.unfinished);
    EXPECT_FALSE(outcome.writeRefused);
    EXPECT_EQ(outcome.damagedRows, 0);
    EXPECT_EQ(QueryHistoryValue(Fresh(), L"select count(*) from pending_salvage"), L"1") << "the note went";
    EXPECT_FALSE(outcome.guardsIn);
    EXPECT_EQ(QueryHistoryValue(Fresh(), L"select count(*) from salvage_guards_pending"), L"1")
        << "the mirror was let go before the exclusions were in";
    EXPECT_NE(TakenOverText(outcome).find(L"tried again while Kelvarin runs"), std::wstring::npos)
        << testing::PrintToString(TakenOverText(outcome));

    const SalvageOutcome again =
        SalvageDamagedHistory(library.Functions(), Kept(), Fresh(),
                              {PendingSalvageRemoval(Kept()), SalvageGuardsRelease(Kept()), {}});

    EXPECT_TRUE(again.ran);
    EXPECT_FALSE(again.unfinished);
    EXPECT_EQ(again.messages, static_cast<std::int64_t>(m_readable.size()));
    EXPECT_EQ(QueryHistoryDb(Fresh(), kMessageRows), m_readable);
    EXPECT_EQ(QueryOthers(Fresh()), m_others);
    EXPECT_EQ(QueryHistoryValue(Fresh(), L"select count(*) from pending_salvage"), L"0");
    EXPECT_TRUE(again.guardsIn);
    EXPECT_EQ(QueryHistoryValue(Fresh(), L"select count(*) from salvage_guards_pending"), L"0");
}

// A full disk refuses every write: not told as if nothing could be read.
TEST_P(SalvageTest, SaysWhyWhenTheFreshHistoryRefusesTheWrites) {
    testsupport::CreateHistoryDb(Fresh(), 18);
    const enginetest::SalvageLibrary library(GetParam());
    SalvageOutcome outcome;
    {
        const testsupport::FailingWrites full("tovralin.db", testsupport::FailingWrites::Trouble::DiskFull);
        outcome = SalvageDamagedHistory(library.Functions(), Kept(), Fresh());
        EXPECT_GT(full.Refused(), 0);
    }

    EXPECT_EQ(outcome.writeRefused, history_damage_signal::WriteFailure::DiskFull);
    EXPECT_EQ(outcome.messages, 0);
    EXPECT_EQ(testsupport::QueryHistoryValue(Fresh(), L"select count(*) from Messages"), L"0");
    EXPECT_EQ(TakenOverText(outcome), L"What could still be read in it could not be written into the new history: "
                                      L"there is no space left on the disk. It is tried again while Kelvarin "
                                      L"runs, until it is in. Until then, no new messages are copied into the new "
                                      L"history.");
}

INSTANTIATE_TEST_SUITE_P(Ways, SalvageTest, testing::Bool(), WayName);

// The kept file's authors who are no contact (negative ids, numbered per
// file), with messages on pages the damage spares; one of them deleted.
std::wstring KeptAuthors() {
    return L"insert into Users (skype_id, displayname, name) values (-1, 'Me', 'me.owner'), (-2, 'Stranger', "
           L"'stranger'), (-3, 'Carol', 'carol'), (-5, 'Dave', 'dave');" +
           testsupport::WrittenMessagesSql(
               L"(5001, 'deleted', 21, -1, 1700000001, 1), (5002, 'mine', 21, -1, 1700000002, null), "
               L"(5003, 'theirs', 21, -2, 1700000003, null), (5004, 'carol''s', 21, -3, 1700000004, null), "
               L"(5005, 'dave''s', 21, -5, 1700000005, null), (5006, 'bob''s', 22, 12, 1700000006, null)");
}

class AuthorSalvageTest : public SalvageTest {
protected:
    void SetUp() override { MakeKept(KeptAuthors()); }
};

// The mirror copied into the fresh history first, numbering its authors
// itself: the same negative ids name other people there, and its copy of a
// message the kept file marks deleted is unmarked. Every salvaged message
// keeps its author by name (the viewer tells the owner's own messages by it),
// an author the fresh history lacks is added without taking another's id,
// and the deletion mark wins (the message counts among those the history
// holds).
TEST_P(AuthorSalvageTest, KeepsEachMessagesAuthorAndDeletionMarkAgainstTheMirrorsNumbering) {
    testsupport::CreateHistoryDb(Fresh(), 18);
    testsupport::ExecuteHistorySql(
        Fresh(), L"insert into Users (skype_id, displayname, name) values (-1, 'Stranger', 'stranger'), "
                 L"(-2, 'Me', 'me.owner'), (-3, 'Erin', 'erin');"
                 L"insert into Messages (skype_id, body, conv_id, sender_id, skype_timestamp) values "
                 L"(5001, 'deleted', 21, -2, 1700000001);");
    const enginetest::SalvageLibrary library(GetParam());

    const SalvageOutcome outcome = SalvageDamagedHistory(library.Functions(), Kept(), Fresh());

    EXPECT_EQ(outcome.messages, static_cast<std::int64_t>(m_readable.size()) + 6);
    EXPECT_EQ(QueryHistoryDb(Fresh(), L"select m.skype_id, u.name, m.isdeleted from Messages m join Users u on "
                                      L"u.skype_id = m.sender_id where m.skype_id > 5000 order by m.skype_id"),
              (HistoryRows{{L"5001", L"me.owner", L"1"},
                           {L"5002", L"me.owner", L"<null>"},
                           {L"5003", L"stranger", L"<null>"},
                           {L"5004", L"carol", L"<null>"},
                           {L"5005", L"dave", L"<null>"},
                           {L"5006", L"bob", L"<null>"}}));
    EXPECT_EQ(QueryHistoryDb(Fresh(), L"select name from Users order by name"),
              (HistoryRows{{L"ann"}, {L"bob"}, {L"carol"}, {L"dave"}, {L"erin"}, {L"me.owner"}, {L"stranger"}}));
    EXPECT_EQ(QueryHistoryValue(Fresh(), L"select count(distinct skype_id) from Users"), L"7");
    EXPECT_EQ(QueryHistoryValue(Fresh(), L"select count(*) from Messages m join Users u on u.skype_id = "
                                         L"m.sender_id where u.name = 'ann'"),
              std::to_wstring(m_readable.size()));
}

INSTANTIATE_TEST_SUITE_P(Ways, AuthorSalvageTest, testing::Bool(), WayName);

// Through the store: the open's statements find the damage, the kept file's
// readable messages are in the fresh history, the box says how many, and the
// mirror is asked to refill at once.
TEST_F(SalvageTest, AnOpenThatFindsTheDamageTakesOverTheReadableMessagesAndAsksForARefill) {
    testsupport::FakeMessageBoxes boxes;
    CheckSqliteLibrary(enginetest::BinFolder());
    // The damaged file where the store looks for its history.
    ASSERT_TRUE(MoveFileW(Kept().c_str(), Fresh().c_str()));
    SetDbPath(Fresh());
    const UniqueHandle refill = history_refill_signal::Open(Fresh());
    ASSERT_TRUE(refill);

    LoadNardwell(nullptr);
    WaitForSalvageThreads();

    EXPECT_EQ(WaitForSingleObject(refill.Get(), 0), WAIT_OBJECT_0);
    const auto told = boxes.Calls();
    ASSERT_EQ(told.size(), 2u);
    const std::wstring count = std::to_wstring(m_readable.size());
    EXPECT_NE(told[1].text.find(L". " + count + L" messages that could still be read in it were taken over into the "
                                                L"new history."),
              std::wstring::npos)
        << testing::PrintToString(told[1].text);
    UnLoadNardwell();
    EXPECT_EQ(QueryHistoryDb(Fresh(), kMessageRows), m_readable);
    EXPECT_EQ(testsupport::ReadFileBytes(Kept()), m_damaged);
}

// A salvage cut short after its messages went in (each statement of a take-over
// table by table commits by itself) is taken up again at the next open: the
// box counts every message of the kept file the history holds, not only
// those the second run copied.
TEST_F(SalvageTest, ASalvageTakenUpAgainCountsTheMessagesAnEarlierRunTookOver) {
    testsupport::CreateHistoryDb(Fresh(), 18);
    NoteSalvage(Fresh(), Kept());
    {
        const enginetest::SalvageLibrary library(false);
        const SalvageOutcome cut = SalvageDamagedHistory(
            library.Functions(), Kept(), Fresh(),
            {PendingSalvageRemoval(Kept()), SalvageGuardsRelease(Kept()),
             [this] { return QueryHistoryValue(Fresh(), L"select count(*) from Messages") != L"0"; }});
        ASSERT_FALSE(cut.ran);
        ASSERT_NE(QueryHistoryValue(Fresh(), L"select count(*) from Messages"), L"0");
        ASSERT_EQ(QueryHistoryValue(Fresh(), L"select count(*) from pending_salvage"), L"1");
    }
    testsupport::FakeMessageBoxes boxes;
    CheckSqliteLibrary(enginetest::BinFolder());
    SetDbPath(Fresh());

    LoadNardwell(nullptr);
    WaitForSalvageThreads();
    UnLoadNardwell();

    const auto told = boxes.Calls();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].text.find(L"was taken up again now. " + std::to_wstring(m_readable.size()) +
                                L" messages that could still be read in it were taken over into the new history."),
              std::wstring::npos)
        << testing::PrintToString(told[0].text);
    EXPECT_EQ(QueryHistoryDb(Fresh(), kMessageRows), m_readable);
    EXPECT_EQ(QueryHistoryValue(Fresh(), L"select count(*) from pending_salvage"), L"0");
}

// A salvage that could not be made is not passed off as "nothing readable":
// with no library, or with no fresh history to copy into, it did not run;
// a kept file that is no database at all is an answer (nothing readable).
TEST_F(SalvageTest, TellsASalvageThatCouldNotRunFromOneThatFoundNothing) {
    EXPECT_FALSE(SalvageWithLibraryOf(m_dir.File(L"no-library-here"), Kept(), Fresh()).ran) << "no library";
    EXPECT_FALSE(SalvageWithLibraryOf(enginetest::BinFolder(), Kept(), m_dir.File(L"missing\\tovralin.db")).ran)
        << "no fresh history";

    testsupport::CreateHistoryDb(Fresh(), 18);
    const std::wstring text = m_dir.File(L"notes.txt");
    testsupport::WriteFileBytes(text, std::string(4096, 'x'));
    const SalvageOutcome fromText = SalvageWithLibraryOf(enginetest::BinFolder(), text, Fresh());
    EXPECT_TRUE(fromText.ran) << "a text file";
    EXPECT_EQ(fromText.messages, 0);
}

// Stand-ins for parts of SQLite's recovery interface that fail; the rest is
// the store's library.
SqliteFunctions g_library;
std::string g_recoveredCopy;

int RefusedSetting(sqlite3_recover*, int, void*) { return SQLITE_MISUSE; }

sqlite3_recover* RecoveryIntoRememberedCopy(sqlite3* db, const char* name, const char* copy) {
    g_recoveredCopy = copy;
    return g_library.recover_init(db, name, copy);
}

// The copy is made, then found to be no database SQLite can read.
int RecoveryLeavingAnUnreadableCopy(sqlite3_recover* recovery) {
    const int code = g_library.recover_finish(recovery);
    testsupport::WriteFileBytes(Utf8ToUtf16(g_recoveredCopy), std::string(4096, 'x'));
    return code;
}

// The copy is made, then a folder takes its place: it cannot be opened.
int RecoveryLeavingAFolder(sqlite3_recover* recovery) {
    const int code = g_library.recover_finish(recovery);
    const std::wstring copy = Utf8ToUtf16(g_recoveredCopy);
    DeleteFileW(copy.c_str());
    CreateDirectoryW(copy.c_str(), nullptr);
    return code;
}

struct FailedRecoveryCase {
    const char* name;
    void (*breakIt)(SqliteFunctions& functions);
};

// A recovery that cannot be set up as asked, or whose copy cannot be read,
// is dropped: the kept file itself is read row by row, as without it.
TEST_F(SalvageTest, ReadsTheKeptFileItselfWhenTheRecoveryFails) {
    const FailedRecoveryCase cases[] = {
        {"its setting is refused", [](SqliteFunctions& f) { f.recover_config = &RefusedSetting; }},
        {"its copy is no database",
         [](SqliteFunctions& f) {
             f.recover_init = &RecoveryIntoRememberedCopy;
             f.recover_finish = &RecoveryLeavingAnUnreadableCopy;
         }},
        {"its copy cannot be opened",
         [](SqliteFunctions& f) {
             f.recover_init = &RecoveryIntoRememberedCopy;
             f.recover_finish = &RecoveryLeavingAFolder;
         }},
    };
    const enginetest::SalvageLibrary library(true);
    g_library = library.Functions();
    for (const FailedRecoveryCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(Fresh().c_str());
        testsupport::CreateHistoryDb(Fresh(), 18);
        SqliteFunctions failing = library.Functions();
        c.breakIt(failing);

        const SalvageOutcome outcome = SalvageDamagedHistory(failing, Kept(), Fresh());

        EXPECT_TRUE(outcome.ran);
        EXPECT_FALSE(outcome.recovered);
        EXPECT_EQ(outcome.messages, static_cast<std::int64_t>(m_readable.size()));
        EXPECT_EQ(QueryHistoryDb(Fresh(), kMessageRows), m_readable);
        EXPECT_EQ(QueryOthers(Fresh()), m_others);
        EXPECT_EQ(testsupport::ReadFileBytes(Kept()), m_damaged);
        if (!g_recoveredCopy.empty()) RemoveDirectoryW(Utf8ToUtf16(g_recoveredCopy).c_str());
        g_recoveredCopy.clear();
    }
}

TEST(ImmutableFileUri, WritesDriveAndNetworkPathsWithTheirSpecialCharactersEscaped) {
    EXPECT_EQ(ImmutableFileUri(L"C:\\a b\\tovralin.damaged.db"), "file:///C:/a b/tovralin.damaged.db?immutable=1");
    EXPECT_EQ(ImmutableFileUri(L"\\\\server\\share\\h.db"), "file:////server/share/h.db?immutable=1");
    EXPECT_EQ(ImmutableFileUri(L"C:\\100%\\#1?.db"), "file:///C:/100%25/%231%3F.db?immutable=1");
}

}  // namespace

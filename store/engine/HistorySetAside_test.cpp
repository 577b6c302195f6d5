#include "HistorySetAside.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "DamagedHistoryMark.h"
#include "DbCriticalSection.h"
#include "EngineTestSupport.h"
#include "FailingWrites.h"
#include "HistoryConnection.h"
#include "HistoryDb.h"
#include "HistoryNotices.h"
#include "HistorySalvage.h"
#include "HistorySalvageHold.h"
#include "Nardwell.h"
#include "PendingSalvage.h"
#include "QueryRunner.h"
#include "RecordedPauses.h"
#include "RowCallbacks.h"
#include "SalvageThread.h"
#include "SeamFakes.h"
#include "StderrCapture.h"
#include "StorePaths.h"
#include "StoreSeams.h"
#include "TempDir.h"
#include "UniqueHandle.h"

namespace {

using testsupport::HistoryDamage;
using testsupport::QueryHistoryValue;

// Where the damage is found: by the look at the file before the store opens
// it (no statement runs on it), by a statement of the open (the message
// indexes read every message), or by a read of a store open before.
enum class FoundBy { OpenCheck, OpenStatement, FirstRead };

struct DamageCase {
    HistoryDamage damage;
    FoundBy foundBy;
    // A file of the first kept name is there already (from an earlier day).
    bool keptNameTaken;
    // The messages still readable in it: the cut leaves the first half of the
    // file whole, the one page of messages with those of their users and
    // conversations among it; text and a scribbled page leave none.
    int readable;
};

std::string CaseName(const testing::TestParamInfo<DamageCase>& info) {
    return std::string(testsupport::HistoryDamageName(info.param.damage)) +
           (info.param.foundBy == FoundBy::OpenCheck       ? "FoundByTheOpensCheck"
            : info.param.foundBy == FoundBy::OpenStatement ? "FoundByTheOpensStatements"
                                                           : "FoundByARead") +
           (info.param.keptNameTaken ? "KeptNameTaken" : "");
}

int StoreMessageCount() {
    int count = -1;
    RunQuery(L"select count(*) from Messages", RowToInt, &count);
    return count;
}

// A history of three messages with their user and conversation, damaged
// while the store was closed. Bookmarks of older messages fill the end of
// the file, so the first half holds every table's first page.
class DamagedHistoryTest : public testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override {
        CheckSqliteLibrary(enginetest::BinFolder());
        enginetest::CreateThreeMessageHistory(Database());
        SetDbPath(Database());
    }
    void TearDown() override { UnLoadNardwell(); }

    std::wstring Database() const { return m_dir.File(L"tovralin.db"); }

    testsupport::TempDir m_dir;
    testsupport::FakeMessageBoxes m_boxes;
};

TEST_P(DamagedHistoryTest, IsKeptAsItWasAndAFreshHistoryTakesItsPlace) {
    const DamageCase& c = GetParam();
    testsupport::DamageHistoryDb(Database(), c.damage);
    const std::string damaged = testsupport::ReadFileBytes(Database());
    const std::string earlier = "kept on an earlier day";
    if (c.keptNameTaken) testsupport::WriteFileBytes(m_dir.File(L"tovralin.damaged.db"), earlier);
    const std::wstring kept = m_dir.File(c.keptNameTaken ? L"tovralin.damaged-2.db" : L"tovralin.damaged.db");

    if (c.foundBy != FoundBy::FirstRead) {
        testsupport::StderrCapture errors;
        LoadNardwell(nullptr);
        if (c.foundBy == FoundBy::OpenCheck) {
            // No statement met the damage (SQLITE_CORRUPT, SQLITE_NOTADB).
            EXPECT_EQ(errors.LinesWith("SQL QUERY ERROR: 11.").size() + errors.LinesWith("SQL QUERY ERROR: 26.").size(),
                      0u)
                << errors.Text();
        }
    } else {
        // Open since before the damage: a query meets it.
        OpenHistoryDb(Database(), enginetest::BinFolder());
        EXPECT_TRUE(m_boxes.Calls().empty());
        std::wstring bodies;
        RunQuery(L"select group_concat(body) from Messages", RowToText, &bodies);
    }
    WaitForSalvageThreads();

    // Told at once, naming the file and where it is kept; then told what
    // the salvage took over.
    const auto boxes = m_boxes.Calls();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, L"Kelvarin");
    EXPECT_EQ(boxes[0].text.rfind(L"The history database " + Database() + L" is damaged: ", 0), 0u)
        << testing::PrintToString(boxes[0].text);
    // The reason completes that sentence without saying "damaged" again.
    const std::wstring firstSentence = boxes[0].text.substr(0, boxes[0].text.find(L"\n"));
    const std::wstring lead = L" is damaged: ";
    EXPECT_EQ(firstSentence.find(L"damaged", firstSentence.find(lead) + lead.size()), std::wstring::npos)
        << testing::PrintToString(firstSentence);
    EXPECT_NE(boxes[0].text.find(L"It is kept unchanged as " + kept + L"."), std::wstring::npos)
        << testing::PrintToString(boxes[0].text);
    // The damaged file byte for byte, and nothing overwritten.
    EXPECT_EQ(testsupport::ReadFileBytes(kept), damaged);
    if (c.keptNameTaken) {
        EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File(L"tovralin.damaged.db")), earlier);
    }
    EXPECT_NE(boxes[0].text.find(L"A new history was started in its place"), std::wstring::npos)
        << testing::PrintToString(boxes[0].text);
    EXPECT_EQ(boxes[1].text.rfind(L"The damaged history database " + Database() + L" was kept as " + kept + L".", 0),
              0u)
        << testing::PrintToString(boxes[1].text);
    EXPECT_NE(boxes[1].text.find(L" " + std::to_wstring(c.readable) + L" messages that could still be read in it"),
              std::wstring::npos)
        << testing::PrintToString(boxes[1].text);
    // A fresh history in its place holds what could be read and takes new messages.
    ASSERT_TRUE(IsHistoryDbOpen());
    EXPECT_EQ(StoreMessageCount(), c.readable);
    EXPECT_EQ(RunQuery(L"insert into Messages (skype_id, body) values (7, 'new')", nullptr, nullptr), 0);
    UnLoadNardwell();
    EXPECT_EQ(QueryHistoryValue(Database(), L"select dbversion from info"), L"18");
    EXPECT_EQ(QueryHistoryValue(Database(), L"select body from Messages where skype_id = 7"), L"new");
    EXPECT_EQ(testsupport::ReadFileBytes(kept), damaged);
    // The note of the salvage to come went with its commit.
    EXPECT_EQ(QueryHistoryValue(Database(), L"select count(*) from pending_salvage"), L"0");
    EXPECT_EQ(m_boxes.Calls().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedHistoryTest,
                         testing::Values(DamageCase{HistoryDamage::Text, FoundBy::OpenCheck, false, 0},
                                         DamageCase{HistoryDamage::Truncated, FoundBy::OpenCheck, false, 3},
                                         DamageCase{HistoryDamage::ScribbledPage, FoundBy::OpenStatement, false, 0},
                                         DamageCase{HistoryDamage::ScribbledPage, FoundBy::FirstRead, false, 0},
                                         DamageCase{HistoryDamage::Text, FoundBy::FirstRead, false, 0},
                                         DamageCase{HistoryDamage::Text, FoundBy::OpenCheck, true, 0}),
                         CaseName);

TEST(KeptDamagedPath, NamesTheFileBesideTheDatabase) {
    EXPECT_EQ(KeptDamagedPath(L"C:\\a.b\\tovralin.db", 1), L"C:\\a.b\\tovralin.damaged.db");
    EXPECT_EQ(KeptDamagedPath(L"C:\\a.b\\tovralin.db", 3), L"C:\\a.b\\tovralin.damaged-3.db");
    EXPECT_EQ(KeptDamagedPath(L"C:\\a.b\\history", 2), L"C:\\a.b\\history.damaged-2");
}

// A companion file that cannot follow the database (another program keeps it
// open) leaves the whole set where it was: a journal parted from its database
// could no longer be rolled back into it.
TEST(SetAsideDamagedHistory, AFileThatCannotMoveLeavesEveryFileInPlace) {
    CheckSqliteLibrary(enginetest::BinFolder());
    testsupport::FakeMessageBoxes boxes;
    testsupport::RecordedPauses pauses;
    testsupport::TempDir dir;
    const std::wstring path = dir.File(L"tovralin.db");
    const std::wstring kept = dir.File(L"tovralin.damaged.db");
    testsupport::WriteFileBytes(path, "not a database");
    testsupport::WriteFileBytes(path + L"-journal", "journal");
    testsupport::WriteFileBytes(path + L"-wal", "wal");
    {
        // Open without delete sharing: it cannot be renamed meanwhile.
        UniqueHandle held(CreateFileW((path + L"-wal").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        EXPECT_FALSE(SetAsideDamagedHistory(path, enginetest::BinFolder(), L"it is not a database file"));
    }
    EXPECT_EQ(testsupport::ReadFileBytes(path), "not a database");
    EXPECT_EQ(testsupport::ReadFileBytes(path + L"-journal"), "journal");
    EXPECT_EQ(testsupport::ReadFileBytes(path + L"-wal"), "wal");
    for (const wchar_t* name : {L"", L"-journal", L"-wal"})
        EXPECT_FALSE(testsupport::FileExists(kept + name)) << testing::PrintToString(std::wstring(name));
    EXPECT_FALSE(IsHistoryDbOpen());
    EXPECT_TRUE(damaged_history_mark::IsMarked(path)) << "the mirror may go on writing into it";
    const auto told = boxes.Calls();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].text.find(L"could not be set aside"), std::wstring::npos) << testing::PrintToString(told[0].text);
}

// A damaged file that can be neither set aside nor marked (a named object of
// another kind holds the mark's name) keeps the mirror out of its path until
// it is set aside, as the box says, and no other history (another account's)
// is held meanwhile; where that hold cannot be made either, the box says that
// the mirror may still write into it.
TEST(SetAsideDamagedHistory, AFileThatCanBeNeitherSetAsideNorMarkedKeepsTheMirrorOutOrSaysItCannot) {
    const struct {
        const char* name;
        bool holdBlocked;
        const wchar_t* said;
    } cases[] = {
        {"the mark cannot be made", false, L"so nothing is written into it"},
        {"neither the mark nor the hold can be made", true, L"new messages may still be copied into the damaged file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckSqliteLibrary(enginetest::BinFolder());
        testsupport::FakeMessageBoxes boxes;
        testsupport::RecordedPauses pauses;
        testsupport::TempDir dir;
        const std::wstring path = dir.File(L"tovralin.db");
        // A file marked by an earlier test may have had the same identity
        // (Linux reuses a deleted file's number): that number stays taken.
        for (int taken = 0;; ++taken) {
            testsupport::WriteFileBytes(path, "not a database");
            if (!damaged_history_mark::IsMarked(path)) break;
            ASSERT_LT(taken, 10) << "every new file is marked";
            ASSERT_TRUE(MoveFileW(path.c_str(), dir.File(L"taken-" + std::to_wstring(taken)).c_str()));
        }
        testsupport::WriteFileBytes(path + L"-journal", "journal");
        {
            // The journal open without delete sharing: the set cannot be
            // renamed meanwhile.
            UniqueHandle held(CreateFileW((path + L"-journal").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(held);
            const UniqueHandle markTaken(CreateMutexW(nullptr, FALSE, damaged_history_mark::Name(path).c_str()));
            ASSERT_TRUE(markTaken);
            const UniqueHandle holdTaken(
                c.holdBlocked ? CreateMutexW(nullptr, FALSE, history_salvage_hold::PathHoldName(path).c_str())
                              : nullptr);

            EXPECT_FALSE(SetAsideDamagedHistory(path, enginetest::BinFolder(), L"it is not a database file"));

            EXPECT_FALSE(damaged_history_mark::IsMarked(path));
            EXPECT_EQ(history_salvage_hold::HeldAt(path), !c.holdBlocked) << "the mirror is not kept out";
            EXPECT_FALSE(history_salvage_hold::Held()) << "the mirror of every history is held";
            EXPECT_FALSE(history_salvage_hold::HeldAt(dir.File(L"other-account.db")))
                << "another account's history is held";
            const auto told = boxes.Calls();
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].text.find(c.said), std::wstring::npos) << testing::PrintToString(told[0].text);
        }
        // The file can move now: set aside, salvaged, and the mirror let go.
        EXPECT_TRUE(SetAsideDamagedHistory(path, enginetest::BinFolder(), L"it is not a database file"));
        WaitForSalvageThreads();
        EXPECT_FALSE(history_salvage_hold::Held()) << "the mirror stays held after the file was set aside";
        EXPECT_FALSE(history_salvage_hold::HeldAt(path)) << "the mirror stays held after the file was set aside";
        UnLoadNardwell();
    }
}

// What takes the fresh history's place right after the damaged file moved.
enum class FreshFile { Opens, IsAFolder, OnAFullDisk };

struct FreshCase {
    const char* name;
    FreshFile fresh;
    const wchar_t* said;  // what the box says instead of a new history
};

class FreshHistory : public testing::TestWithParam<FreshCase> {};

// "A new history was started" only when one was: a fresh file that does not
// open, or whose tables cannot be written, leaves the store closed, and the
// box says so.
TEST_P(FreshHistory, IsToldStartedOnlyWhenItOpenedWithItsTables) {
    const FreshCase& c = GetParam();
    CheckSqliteLibrary(enginetest::BinFolder());
    testsupport::FakeMessageBoxes boxes;
    testsupport::TempDir dir;
    const std::wstring path = dir.File(L"tovralin.db");
    testsupport::WriteFileBytes(path, "not a database");
    std::unique_ptr<testsupport::FailingWrites> fullDisk;
    seams::SetHistoryOpenObserver([&](const std::wstring& opened) {
        if (opened != path) return;
        if (c.fresh == FreshFile::IsAFolder) CreateDirectoryW(path.c_str(), nullptr);
        if (c.fresh == FreshFile::OnAFullDisk)
            fullDisk = std::make_unique<testsupport::FailingWrites>("tovralin.db",
                                                                    testsupport::FailingWrites::Trouble::DiskFull);
    });

    const bool opened = SetAsideDamagedHistory(path, enginetest::BinFolder(), L"it is not a database file");
    WaitForSalvageThreads();
    seams::SetHistoryOpenObserver({});

    const bool started = c.fresh == FreshFile::Opens;
    EXPECT_EQ(opened, started);
    EXPECT_EQ(IsHistoryDbOpen(), started);
    const auto told = boxes.Calls();
    ASSERT_FALSE(told.empty());
    const std::wstring& said = told[0].text;
    EXPECT_NE(said.find(L"It is kept unchanged as " + dir.File(L"tovralin.damaged.db") + L"."), std::wstring::npos)
        << testing::PrintToString(said);
    EXPECT_EQ(said.find(L"A new history was started in its place") != std::wstring::npos, started)
        << testing::PrintToString(said);
    if (!started) {
        EXPECT_NE(said.find(c.said), std::wstring::npos) << testing::PrintToString(said);
        EXPECT_NE(said.find(L"the history stays closed until Kelvarin starts again"), std::wstring::npos)
            << testing::PrintToString(said);
        EXPECT_EQ(told.size(), 1u) << "a salvage was told without a history to take it";
    }
    UnLoadNardwell();
    fullDisk.reset();
    RemoveDirectoryW(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Files, FreshHistory,
    testing::Values(FreshCase{"Opens", FreshFile::Opens, L""},
                    FreshCase{"IsAFolder", FreshFile::IsAFolder, L"A new history could not be opened in its place"},
                    FreshCase{"OnAFullDisk", FreshFile::OnAFullDisk,
                              L"A new history could not be made in its place (its tables could not be written)"}),
    [](const testing::TestParamInfo<FreshCase>& info) { return info.param.name; });

// What happened to the store between a statement meeting the damage and the
// set-aside taking the connection's lock again.
// (Reopened: another thread's statement met the damage too and put a fresh
// history at the same path.)
enum class Meanwhile { Nothing, Unloaded, OpenedElsewhere, Reopened };

struct MeanwhileCase {
    const char* name;
    Meanwhile meanwhile;
};

class DamageMetByAStatement : public testing::TestWithParam<MeanwhileCase> {};

// Only the file the store still reads is set aside: after a sign-out nothing
// is moved and no history opened behind the unload's back.
TEST_P(DamageMetByAStatement, SetsAsideOnlyTheFileTheStoreStillReads) {
    CheckSqliteLibrary(enginetest::BinFolder());
    testsupport::FakeMessageBoxes boxes;
    testsupport::TempDir dir;
    const std::wstring path = dir.File(L"tovralin.db");
    const std::wstring elsewhere = dir.File(L"other.db");
    testsupport::CreateHistoryDb(path, 18);
    testsupport::CreateHistoryDb(elsewhere, 18);
    testsupport::DamageHistoryDb(path, HistoryDamage::ScribbledPage);
    const std::string damaged = testsupport::ReadFileBytes(path);
    OpenHistoryDb(path, enginetest::BinFolder());
    ASSERT_TRUE(IsHistoryDbOpen());
    std::uint64_t metThrough = 0;
    {
        DbLock lock;
        metThrough = TheHistoryConnection().opens;
    }
    const Meanwhile meanwhile = GetParam().meanwhile;
    if (meanwhile != Meanwhile::Nothing) UnLoadNardwell();
    if (meanwhile == Meanwhile::OpenedElsewhere) OpenHistoryDb(elsewhere, enginetest::BinFolder());
    if (meanwhile == Meanwhile::Reopened) OpenHistoryDb(path, enginetest::BinFolder());

    const bool setAside = SetAsideDamagedOpenHistory(path, enginetest::BinFolder(), L"it is malformed", metThrough);
    WaitForSalvageThreads();

    const std::wstring kept = dir.File(L"tovralin.damaged.db");
    if (meanwhile == Meanwhile::Nothing) {
        EXPECT_TRUE(setAside);
        EXPECT_EQ(testsupport::ReadFileBytes(kept), damaged);
        EXPECT_EQ(boxes.Calls().size(), 2u);
        EXPECT_TRUE(IsHistoryDbOpen());
    } else {
        EXPECT_FALSE(setAside);
        EXPECT_EQ(testsupport::ReadFileBytes(path), damaged);
        EXPECT_FALSE(testsupport::FileExists(kept));
        EXPECT_TRUE(boxes.Calls().empty());
        EXPECT_EQ(IsHistoryDbOpen(), meanwhile != Meanwhile::Unloaded);
        if (meanwhile != Meanwhile::Unloaded) {
            DbLock lock;
            EXPECT_EQ(TheHistoryConnection().databasePath, meanwhile == Meanwhile::Reopened ? path : elsewhere);
        }
    }
    UnLoadNardwell();
}

INSTANTIATE_TEST_SUITE_P(Stores, DamageMetByAStatement,
                         testing::Values(MeanwhileCase{"StillOpen", Meanwhile::Nothing},
                                         MeanwhileCase{"UnloadedMeanwhile", Meanwhile::Unloaded},
                                         MeanwhileCase{"OpenedOnAnotherFileMeanwhile", Meanwhile::OpenedElsewhere},
                                         MeanwhileCase{"ReopenedOnTheSameFileMeanwhile", Meanwhile::Reopened}),
                         [](const testing::TestParamInfo<MeanwhileCase>& info) { return info.param.name; });

// A word from elsewhere that the file is damaged: only a file that fails the
// check is set aside.
TEST(SetAsideOpenHistoryIfDamaged, SetsAsideOnlyADamagedFile) {
    CheckSqliteLibrary(enginetest::BinFolder());
    testsupport::FakeMessageBoxes boxes;
    testsupport::TempDir dir;
    const std::wstring path = dir.File(L"tovralin.db");
    testsupport::CreateHistoryDb(path, 18);
    testsupport::ExecuteHistorySql(path, L"insert into Messages (skype_id, body) values (1, 'a')");
    SetDbPath(path);
    LoadNardwell(nullptr);

    EXPECT_FALSE(SetAsideOpenHistoryIfDamaged());
    EXPECT_FALSE(testsupport::FileExists(dir.File(L"tovralin.damaged.db")));
    EXPECT_EQ(StoreMessageCount(), 1);

    // Damaged behind the store's back, as the mirror would find it.
    UnLoadNardwell();
    testsupport::DamageHistoryDb(path, HistoryDamage::ScribbledPage);
    const std::string damaged = testsupport::ReadFileBytes(path);
    OpenHistoryDb(path, enginetest::BinFolder());
    EXPECT_TRUE(SetAsideOpenHistoryIfDamaged());
    WaitForSalvageThreads();
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File(L"tovralin.damaged.db")), damaged);
    EXPECT_EQ(StoreMessageCount(), 0);
    EXPECT_EQ(boxes.Calls().size(), 2u);
    UnLoadNardwell();
}

// The word from elsewhere comes on the store's watch thread: the user is
// told once the connection's lock is left, so the box waits for nobody.
TEST(SetAsideOpenHistoryIfDamaged, TellsWithTheConnectionsLockLeft) {
    CheckSqliteLibrary(enginetest::BinFolder());
    testsupport::TempDir dir;
    const std::wstring path = dir.File(L"tovralin.db");
    testsupport::CreateHistoryDb(path, 18);
    testsupport::DamageHistoryDb(path, HistoryDamage::ScribbledPage);
    OpenHistoryDb(path, enginetest::BinFolder());
    std::vector<bool> lockFree;
    SetHistoryNoticeSink([&](const HistoryNotice&) {
        lockFree.push_back(std::async(std::launch::async, [] {
                               if (!DbCriticalSection().try_lock()) return false;
                               DbCriticalSection().unlock();
                               return true;
                           }).get());
    });

    EXPECT_TRUE(SetAsideOpenHistoryIfDamaged());
    WaitForSalvageThreads();
    SetHistoryNoticeSink({});
    UnLoadNardwell();
    EXPECT_EQ(lockFree, (std::vector<bool>{true, true}));
}

// The mirror's word to take a salvage up again is served on the watch
// thread, while the store may switch to another account's history: notes
// read after the switch are that history's, and none of their kept files is
// taken over into the history the word was served for.
TEST(TakeUpPendingSalvagesAgain, TakesNothingOfAHistoryOpenedMeanwhileIntoTheOneItBeganWith) {
    CheckSqliteLibrary(enginetest::BinFolder());
    testsupport::FakeMessageBoxes boxes;
    testsupport::TempDir dir;
    const std::wstring path = dir.File(L"tovralin.db");
    const std::wstring other = dir.File(L"other.db");
    const std::wstring otherKept = KeptDamagedPath(other, 1);
    testsupport::CreateHistoryDb(path, 18);
    testsupport::ExecuteHistorySql(path, L"create table pending_salvage (kept_file text primary key)");
    testsupport::CreateHistoryDb(other, 18);
    testsupport::ExecuteHistorySql(other, PendingSalvageNotes(otherKept));
    testsupport::CreateHistoryDb(otherKept, 18);
    testsupport::ExecuteHistorySql(otherKept,
                                   testsupport::WrittenMessagesSql(L"(4242, 'not ours', 1, 1, 1700000000, null)"));
    OpenHistoryDb(path, enginetest::BinFolder());
    ASSERT_TRUE(IsHistoryDbOpen());
    // The switch lands between the look for the notes' table and the notes.
    bool switched = false;
    seams::SetQueryEndObserver([&](const std::wstring& query) {
        if (switched || query.find(L"sqlite_master") == std::wstring::npos ||
            query.find(L"pending_salvage") == std::wstring::npos)
            return;
        switched = true;
        CloseHistoryDb();
        OpenHistoryDb(other, enginetest::BinFolder());
    });

    TakeUpPendingSalvagesAgain();
    WaitForSalvageThreads();
    seams::SetQueryEndObserver({});
    UnLoadNardwell();

    ASSERT_TRUE(switched);
    EXPECT_EQ(QueryHistoryValue(path, L"select count(*) from Messages where skype_id = 4242"), L"0")
        << "another history's kept file was taken over into this one";
    EXPECT_EQ(QueryHistoryValue(other, L"select count(*) from pending_salvage"), L"1")
        << "the other history's note went without its take-over";
}

SalvageOutcome Salvaged(bool ran, std::int64_t messages, std::int64_t damaged,
                        std::optional<history_damage_signal::WriteFailure> refused = std::nullopt) {
    SalvageOutcome outcome;
    outcome.ran = ran;
    outcome.messages = messages;
    outcome.damagedRows = damaged;
    outcome.writeRefused = refused;
    return outcome;
}

SalvageOutcome Unfinished(SalvageOutcome outcome) {
    outcome.unfinished = true;
    return outcome;
}

// The take-over got the exclusions and deletion marks in before it ended.
SalvageOutcome GuardsIn(SalvageOutcome outcome) {
    outcome.guardsIn = true;
    return outcome;
}

// The notice says what the salvage did: a count only of what went in, why
// nothing could be written, when the rest comes (tried again while Kelvarin
// runs where the exclusions and deletion marks are not in yet, and no new
// messages copied until then; at the next start where they are), and how
// many damaged rows stayed behind.
TEST(TakenOverText, SaysWhatWasTakenOverWhatCouldNotBeWrittenAndWhatWasDamaged) {
    using history_damage_signal::WriteFailure;
    const std::wstring many = L" messages that could still be read in it were taken over into the new history.";
    const std::wstring again = L"it is tried again while Kelvarin runs, until it is in.";
    const std::wstring held = L" Until then, no new messages are copied into the new history.";
    const struct {
        SalvageOutcome outcome;
        std::wstring text;
    } cases[] = {
        {GuardsIn(Salvaged(true, 2008, 0)), L"2008" + many},
        {GuardsIn(Salvaged(true, 1, 1)),
         L"1 message that could still be read in it was taken over into the new history. 1 damaged row could not "
         L"be read."},
        {GuardsIn(Salvaged(true, 0, 3)), L"0" + many + L" 3 damaged rows could not be read."},
        {Salvaged(true, 0, 2, WriteFailure::DiskFull),
         L"What could still be read in it could not be written into the new history: there is no space left on "
         L"the disk. It is tried again while Kelvarin runs, until it is in." +
             held + L" 2 damaged rows could not be read."},
        // A transaction the refused write undid.
        {Salvaged(false, 0, 0, WriteFailure::ReadOnly),
         L"What could still be read in it could not be written into the new history: the file is read-only. It is "
         L"tried again while Kelvarin runs, until it is in." +
             held},
        // Refused once the messages were in (their bookmarks, say).
        {GuardsIn(Salvaged(true, 5, 0, WriteFailure::WriteError)),
         L"5" + many + L" The rest could not be written into it: the disk reported an error while it was written."},
        {Salvaged(false, 0, 0), L"What could still be read in it could not be taken over into the new history."},
        // Left unfinished by a failure other than damage (another program
        // writing past the wait) once the exclusions and deletion marks were
        // in: the next start takes it up again.
        {GuardsIn(Unfinished(Salvaged(true, 7, 1))),
         L"7" + many + L" The rest could not be taken over now: it is taken over when Kelvarin next starts. 1 "
                       L"damaged row could not be read."},
        // ... before: the mirror, held, has it taken up again.
        {Unfinished(Salvaged(true, 7, 0)), L"7" + many + L" The rest could not be taken over now: " + again + held},
        {Unfinished(Salvaged(true, 0, 0)),
         L"What could still be read in it could not be taken over into the new history now: " + again + held},
        {Unfinished(Salvaged(false, 0, 0)),
         L"What could still be read in it could not be taken over into the new history now: " + again + held},
    };
    for (const auto& c : cases) EXPECT_EQ(TakenOverText(c.outcome), c.text);
}

}  // namespace

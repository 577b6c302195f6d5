/*
 * Tests ExecuteScript on a history database in a temporary folder, with a second database beside
 * it for scripts to attach. The fixture gives the history an empty table t, and gives the other
 * database a table m holding one row. Each test opens the store itself, except the one that checks
 * the no-connection case. RecordedPauses collects the pauses ExecuteScript takes between attempts,
 * and CapturedDebugOutput collects its trace lines. Together they let the tests count attempts and
 * check the clean-up, with no real waiting needed.
 */
#include "ScriptExecutor.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "HistoryConnection.h"
#include "HistoryDb.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SeamFakes.h"
#include "TempDir.h"

namespace {

using testsupport::QueryHistoryValue;

class ExecuteScriptTest : public testing::Test {
protected:
    void SetUp() override {
        // Table m gets exactly one row, so a script that copies it from the attached database adds
        // one known value to t.
        testsupport::ExecuteHistorySql(Database(), L"create table t(x text)");
        testsupport::ExecuteHistorySql(Other(), L"create table m(x text); insert into m values('from other')");
    }
    std::wstring Database() const { return m_dir.File(L"tovralin.db"); }
    std::wstring Other() const { return m_dir.File(L"main.db"); }

    testsupport::TempDir m_dir;
};

// Each matching line adds one (the bool converts to 0 or 1), however often the fragment appears in
// that line.
int CountLines(const testsupport::CapturedDebugOutput& debug, const std::wstring& fragment) {
    int count = 0;
    for (const auto& line : debug.Lines()) count += line.find(fragment) != std::wstring::npos;
    return count;
}

TEST_F(ExecuteScriptTest, RunsTheWholeScriptLowerCased) {
    enginetest::RecordedPauses pauses;
    enginetest::OpenStore store(Database());
    // The keywords, the alias (SkypeDb against skypeDb) and the literal 'MiXeD' differ in case.
    // The alias only matches, and 'mixed' is only what gets stored, because the whole script is
    // lower-cased before it runs.
    const std::wstring script = L"ATTACH DATABASE '" + Other() + L"' AS SkypeDb; "
                                L"INSERT INTO t SELECT x FROM skypeDb.m; INSERT INTO t VALUES('MiXeD'); "
                                L"DETACH DATABASE skypeDb;";
    EXPECT_EQ(ExecuteScript(script), 0);
    EXPECT_EQ(testsupport::QueryHistoryDb(Database(), L"select x from t order by rowid"),
              (testsupport::HistoryRows{{L"from other"}, {L"mixed"}}));
    // A first attempt that succeeds pauses nothing and leaves the connection open as it was.
    EXPECT_TRUE(pauses.Pauses().empty());
    EXPECT_TRUE(IsHistoryDbOpen());
}

TEST_F(ExecuteScriptTest, FailureMidScriptKeepsEarlierStatementsAndRetries) {
    enginetest::RecordedPauses pauses;
    testsupport::CapturedDebugOutput debug;
    enginetest::OpenStore store(Database());
    // The first insert commits before the second statement fails, so each attempt adds one 'kept'
    // row and never reaches 'never'.
    const std::wstring script = L"insert into t values('kept'); insert into missing values(1); "
                                L"insert into t values('never');";
    EXPECT_EQ(ExecuteScript(script), 1);
    // Every attempt runs the script from the start: the first statement
    // runs six times, the failing one stops each attempt.
    EXPECT_EQ(QueryHistoryValue(Database(), L"select count(*) from t where x = 'kept'"), L"6");
    EXPECT_EQ(QueryHistoryValue(Database(), L"select count(*) from t where x = 'never'"), L"0");
    // There is one 1000 ms pause after each of the six failed attempts, and none is saved after
    // the last.
    EXPECT_EQ(pauses.Pauses(), std::vector<unsigned>(kScriptAttempts, 1000u));
    EXPECT_EQ(CountLines(debug, L"no such table: missing"), kScriptAttempts);
    EXPECT_TRUE(IsHistoryDbOpen()) << "reopened after the last attempt";
}

TEST_F(ExecuteScriptTest, BusyDatabaseIsRetriedSixTimesAndReopened) {
    struct Case {
        const char* name;
        std::wstring script;
        size_t pausesPerAttempt;
        bool expectCleanup;
    };
    const Case cases[] = {
        {"no attachment", L"insert into t values(1);", 2, false},
        {"attached before the busy write", L"attach database '" + Other() + L"' as skypedb; insert into t values(1);",
         2, true},
        // The clean-up finds nothing attached and fails: one pause more.
        {"busy before the attachment", L"insert into t values(1); attach database '" + Other() + L"' as skypedb;",
         3, true},
    };
    enginetest::OpenStore store(Database());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enginetest::RecordedPauses pauses;
        testsupport::CapturedDebugOutput debug;
        {
            // The lock comes from a separate connection and lasts only for this block. The insert
            // after the block therefore meets no lock.
            testsupport::HistoryDbLock lock(Database(), testsupport::HistoryDbLock::Kind::Reserved);
            EXPECT_EQ(ExecuteScript(c.script), 5);
        }
        // Six attempts with two pauses each make 12 pauses; the third case, with three pauses
        // each, makes 18.
        EXPECT_EQ(pauses.Pauses().size(), kScriptAttempts * c.pausesPerAttempt);
        for (int attempt = 0; attempt < kScriptAttempts; ++attempt)
            EXPECT_TRUE(debug.Contains(L" Attempt " + std::to_wstring(attempt) + L" :")) << attempt;
        // The detach shows in the trace only for scripts that contain an attach.
        EXPECT_EQ(debug.Contains(L"detach database skypedb"), c.expectCleanup);
        ASSERT_TRUE(IsHistoryDbOpen());
        // The fresh connection works once the other lets go.
        EXPECT_EQ(RunQuery(L"insert into t values('after')", nullptr, nullptr), 0);
    }
    // Each of the three cases adds one 'after' row, and none of the locked inserts ever went in,
    // so the count is 3.
    EXPECT_EQ(QueryHistoryValue(Database(), L"select count(*) from t"), L"3");
}

// No store is opened here, so there is no connection: ExecuteScript returns 21 at once, without
// pausing or reopening.
TEST_F(ExecuteScriptTest, WithoutConnectionRunsNothing) {
    enginetest::RecordedPauses pauses;
    EXPECT_EQ(ExecuteScript(L"insert into t values(1);"), 21);
    EXPECT_FALSE(IsHistoryDbOpen());
    EXPECT_TRUE(pauses.Pauses().empty());
}

}  // namespace

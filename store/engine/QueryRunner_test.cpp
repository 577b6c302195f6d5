/*
 * Tests RunQuery and RunQueryReportingFailure on a temporary history file holding a two-row words
 * table, through the store's connection opened by enginetest::OpenStore. The tests check what each
 * call returns, which rows reach the callback, and what is written to standard error. They also
 * check how a busy database, a schema locked while compiling and a schema changed by another
 * connection are waited out or compiled again. Pauses are recorded by enginetest::RecordedPauses,
 * so their count and length can be checked exactly.
 */
#include "QueryRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "HistoryDb.h"
#include "OnScopeExit.h"
#include "RowCallbacks.h"
#include "StderrCapture.h"
#include "StdoutCapture.h"
#include "StoreSeams.h"
#include "TempDir.h"

namespace {

using testsupport::TempDir;

// The unique column makes a second insert of 'one' fail at the step with 19. The rows 'one' and
// 'two' are what every test expects to read back.
class RunQueryTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::ExecuteHistorySql(Database(), L"create table words(word text unique); "
                                                   L"insert into words values('one'), ('two');");
    }
    std::wstring Database() const { return m_dir.File(L"tovralin.db"); }

    TempDir m_dir;
};

// A failed prepare (missing table) answers 0 and writes one error line. A failed step (unique
// violation) answers the reset code 19 and writes no line, since only a prepare failure is logged.
// A text holding only a comment compiles to no statement and answers 0. Only the first of two
// statements runs, so 'other' never reaches the rows.
TEST_F(RunQueryTest, ResultsRowsAndErrorLines) {
    struct Case {
        const char* name;
        std::wstring query;
        int expectedResult;
        TextList expectedRows;
        bool expectErrorLine;
    };
    const std::vector<Case> cases = {
        {"only the first of two selects", L"select word from words where word = 'one'; select 'other';", 0,
         {L"one"}, false},
        {"missing table", L"select word from missing", 0, {}, true},
        {"unique violation", L"insert into words values('one')", 19, {}, false},
        {"nothing but a comment", L"  -- nothing to run", 0, {}, false},
        {"every row", L"select word from words order by word", 0, {L"one", L"two"}, false},
    };
    enginetest::OpenStore store(Database());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextList rows;
        // Captured afresh for each case, so each case's error text is checked alone.
        testsupport::StderrCapture errors;
        EXPECT_EQ(RunQuery(c.query, RowToTextList, &rows), c.expectedResult);
        EXPECT_EQ(rows, c.expectedRows);
        const std::string text = errors.Text();
        if (c.expectErrorLine)
            EXPECT_EQ(text, "SQL QUERY ERROR: 1. Query: \"select word from missing\"\n");
        else
            EXPECT_EQ(text, "");
    }
    // Still two rows: neither the failed insert nor any other case changed the table.
    EXPECT_EQ(testsupport::QueryHistoryValue(Database(), L"select count(*) from words"), L"2");
}

TEST_F(RunQueryTest, ReportingFailureAnswersWhatRunQueryCountsAsDone) {
    TextList rows;
    {
        // The store is not open yet, so there is no connection and the answer is SQLITE_MISUSE,
        // 21. The error line this writes stays inside this inner capture.
        testsupport::StderrCapture errors;
        EXPECT_EQ(RunQueryReportingFailure(L"select word from words", RowToTextList, &rows), 21)
            << "no connection";
    }
    enginetest::OpenStore store(Database());
    testsupport::StderrCapture errors;
    EXPECT_EQ(RunQueryReportingFailure(L"select word from missing", RowToTextList, &rows), 1);
    EXPECT_EQ(errors.Text(), "SQL QUERY ERROR: 1. Query: \"select word from missing\"\n");
    // The first two calls gave no rows, so the list holds only this query's two words.
    EXPECT_EQ(RunQueryReportingFailure(L"select word from words order by word", RowToTextList, &rows), 0);
    EXPECT_EQ(rows, (TextList{L"one", L"two"}));
}

// No store is opened here: the callback is never called, RunQuery answers 0, and the missing
// connection is still logged with code 21.
TEST_F(RunQueryTest, WithoutConnectionRunsNothingAndLogsMisuse) {
    int calls = 0;
    testsupport::StderrCapture errors;
    EXPECT_EQ(RunQuery(L"select 1", [](void* context, sqlite3_stmt*) { return ++*static_cast<int*>(context); },
                       &calls),
              0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(errors.Text(), "SQL QUERY ERROR: 21. Query: \"select 1\"\n");
}

TEST_F(RunQueryTest, BusyDatabaseIsGivenUpAfterTheBound) {
    enginetest::OpenStore store(Database());
    int count = 0;
    ASSERT_EQ(RunQuery(L"select count(*) from words", RowToInt, &count), 0);  // schema read before the lock
    enginetest::RecordedPauses pauses;
    std::string traced;
    int result;
    {
        // A reserved lock held by another connection makes the insert's step return SQLITE_BUSY.
        // Steps pauses 10 ms before each retry. After 3000 pauses the 3001st busy step gives up
        // with 5 and writes one trace line. Prepare does not pause, because the schema was already
        // read above.
        testsupport::HistoryDbLock lock(Database(), testsupport::HistoryDbLock::Kind::Reserved);
        enginetest::TraceOn trace;
        testsupport::StdoutCapture capture;
        result = RunQuery(L"insert into words values('three')", nullptr, nullptr);
        traced = capture.Text();
    }
    EXPECT_EQ(result, 5);
    EXPECT_EQ(pauses.Pauses(), std::vector<unsigned>(kRunQueryBusyRetries, 10u));
    EXPECT_EQ(enginetest::LinesWith(traced, "still busy").size(), 1u) << traced;
    // Once the lock is gone the same statement runs.
    EXPECT_EQ(RunQuery(L"insert into words values('three')", nullptr, nullptr), 0);
    EXPECT_EQ(testsupport::QueryHistoryValue(Database(), L"select count(*) from words"), L"3");
}

// At the first start the mirror writes while the store creates its tables:
// a statement whose compiling finds the schema locked waits like a busy
// step instead of counting as done without having run.
TEST_F(RunQueryTest, ASchemaLockedWhileCompilingIsWaitedFor) {
    enginetest::OpenStore store(Database());  // the schema is not read yet
    auto lock = std::make_unique<testsupport::HistoryDbLock>(Database(), testsupport::HistoryDbLock::Kind::Exclusive);
    enginetest::RecordedPauses pauses;
    // Releasing the lock only at the pause numbered 3 forces compiling to wait through several
    // busy or locked answers before it succeeds, hence at least three pauses.
    pauses.OnPause([&lock](std::size_t number) {
        if (number == 3) lock.reset();
    });
    testsupport::StderrCapture errors;
    EXPECT_EQ(RunQuery(L"create table if not exists later(a integer)", nullptr, nullptr), 0);
    EXPECT_EQ(errors.Text(), "");
    EXPECT_GE(pauses.Pauses().size(), 3u);
    EXPECT_EQ(testsupport::QueryHistoryValue(Database(), L"select count(*) from sqlite_master where name = 'later'"), L"1");
}

// Another connection changed the schema since this one last read it (the
// mirror and the store meet at the first start): the statement is compiled
// again and runs, instead of failing with SQLITE_SCHEMA.
TEST_F(RunQueryTest, AStatementCompiledOnAnOldSchemaRunsOnTheNewOne) {
    enginetest::OpenStore store(Database());
    int count = 0;
    ASSERT_EQ(RunQuery(L"select count(*) from words", RowToInt, &count), 0);  // the schema is read now
    // Written through another connection, so this connection's compiled statements meet
    // SQLITE_SCHEMA. Steps answers kCompileAgain because no row was given yet, and Run compiles
    // again.
    testsupport::ExecuteHistorySql(Database(), L"create table extra(a integer);");
    EXPECT_EQ(RunQuery(L"insert into words values('three')", nullptr, nullptr), 0);
    EXPECT_EQ(RunQuery(L"create table if not exists later(a integer)", nullptr, nullptr), 0);
    EXPECT_EQ(testsupport::QueryHistoryValue(Database(), L"select count(*) from words"), L"3");
    EXPECT_EQ(testsupport::QueryHistoryValue(Database(), L"select count(*) from sqlite_master where name = 'later'"), L"1");
}

// The benchmarks time a statement from its start to its end as the store
// tells them: the end comes once, after every row, also when it failed.
TEST_F(RunQueryTest, AStatementsEndIsToldAfterItsRowsAndAfterAFailure) {
    std::vector<std::wstring> events;
    seams::SetQueryObserver([&events](const std::wstring& query) { events.push_back(L"start " + query); });
    seams::SetQueryEndObserver([&events](const std::wstring& query) { events.push_back(L"end " + query); });
    // Clears both observers so later tests do not push into this test's vector once it is gone.
    OnScopeExit stop([] {
        seams::SetQueryObserver(nullptr);
        seams::SetQueryEndObserver(nullptr);
    });
    auto addRow = [](void* context, sqlite3_stmt*) {
        static_cast<std::vector<std::wstring>*>(context)->push_back(L"row");
        return 0;
    };
    enginetest::OpenStore store(Database());
    testsupport::StderrCapture errors;
    EXPECT_EQ(RunQuery(L"select word from words", addRow, &events), 0);
    EXPECT_EQ(RunQuery(L"select word from missing", addRow, &events), 0);
    EXPECT_EQ(RunQuery(L"insert into words values('one')", nullptr, nullptr), 19);
    // The start comes before the rows, and the end comes once after them. The end also comes after
    // a prepare failure and after a step failure.
    EXPECT_EQ(events, (std::vector<std::wstring>{L"start select word from words", L"row", L"row",
                                                 L"end select word from words", L"start select word from missing",
                                                 L"end select word from missing",
                                                 L"start insert into words values('one')",
                                                 L"end insert into words values('one')"}));
}

}  // namespace

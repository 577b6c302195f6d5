/*
 * Tests the loading of sqlite3.dll and the opening of the history store: a table of library
 * folders checks the result, whether the store opens, the single trace line of a refusal and what
 * a query then does; further tests cover a path that cannot open, a second open, the refill
 * request held while open, unloading with nothing open and the remembered library folder.
 */
#include "HistoryConnection.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "EngineTestSupport.h"
#include "HistoryDb.h"
#include "HistoryRefillSignal.h"
#include "Nardwell.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SeamFakes.h"
#include "StdoutCapture.h"
#include "StorePaths.h"
#include "TempDir.h"

namespace {

using enginetest::BinFolder;
using testsupport::FileExists;
using testsupport::TempDir;

// One row of the loader table; folder builds the library folder per test inside a fresh TempDir.
struct LoaderCase {
    const char* name;
    // Makes the library folder inside `dir` and returns it.
    std::function<std::wstring(const TempDir& dir)> folder;
    const wchar_t* databaseName;
    int expectedResult;
    bool expectOpen;
    const char* expectedTrace;  // a fragment of the one trace line, or "" for none
};

std::wstring EmptyFolder(const TempDir& dir) { return dir.Path(); }

std::wstring FolderWithTextFile(const TempDir& dir) {
    // A file with the right name but no library in it, so LoadLibraryExW fails and the "not loaded
    // from" trace appears.
    testsupport::WriteFileBytes(dir.File(L"sqlite3.dll"), "not a library");
    return dir.Path();
}

// incomplete_sqlite3.dll lacks an entry point; the table expects sqlite3_column_int64 to be the
// one named.
std::wstring FolderWithIncompleteLibrary(const TempDir& dir) {
    CopyFileW((enginetest::TestBinFolder() + L"incomplete_sqlite3.dll").c_str(), dir.File(L"sqlite3.dll").c_str(),
              FALSE);
    return dir.Path();
}

class Loader : public testing::TestWithParam<LoaderCase> {};

TEST_P(Loader, OpensOnlyWithTheWholeLibraryFromAFullPath) {
    const LoaderCase& c = GetParam();
    TempDir dir;
    const std::wstring folder = c.folder(dir);
    const std::wstring database = dir.File(c.databaseName);
    std::string traced;
    int result;
    {
        // Tracing and stdout capture are scoped to the open alone, so later calls add nothing to
        // traced.
        enginetest::TraceOn trace;
        testsupport::StdoutCapture capture;
        result = OpenHistoryDb(database, folder);
        traced = capture.Text();
    }
    EXPECT_EQ(result, c.expectedResult);
    EXPECT_EQ(IsHistoryDbOpen(), c.expectOpen);
    // A refusal is one trace line; a good open traces nothing.
    EXPECT_EQ(enginetest::LinesWith(traced, "").size(), *c.expectedTrace ? 1u : 0u) << traced;
    // An empty fragment matches every line, so the line before counts all lines and this one those
    // with the expected fragment.
    EXPECT_EQ(enginetest::LinesWith(traced, c.expectedTrace).size(), *c.expectedTrace ? 1u : 0u) << traced;

    // Whatever happened, queries are safe: nothing reaches a missing entry point.
    int value = 0;
    // With the store closed RunQuery still returns 0 and value stays 0.
    EXPECT_EQ(RunQuery(L"select 42", RowToInt, &value), 0);
    EXPECT_EQ(value, c.expectOpen ? 42 : 0);
    UnLoadNardwell();
    EXPECT_FALSE(IsHistoryDbOpen());
    // The file exists only if the open happened, as SQLite creates a missing database on open; a
    // refused library leaves none behind.
    EXPECT_EQ(FileExists(database), c.expectOpen);
}

// Present uses a file name with non-ASCII characters, passing through the UTF-8 conversion of the
// path; the second case gives the bin folder without a trailing backslash, so JoinFolderFile adds
// one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Loader,
    testing::Values(
        LoaderCase{"Present", [](const TempDir&) { return BinFolder(); }, L"tovralin \u00e9t\u00e9 \u65e5.db", 0,
                   true, ""},
        LoaderCase{"PresentFolderWithoutSeparator",
                   [](const TempDir&) { return std::wstring(KELVARIN_BIN_DIR); }, L"tovralin.db", 0, true, ""},
        LoaderCase{"Missing", EmptyFolder, L"tovralin.db", -1, false, "sqlite3.dll not loaded from"},
        LoaderCase{"NotALibrary", FolderWithTextFile, L"tovralin.db", -1, false, "sqlite3.dll not loaded from"},
        LoaderCase{"LacksAnEntryPoint", FolderWithIncompleteLibrary, L"tovralin.db", -1, false,
                   "has no entry point sqlite3_column_int64"},
        LoaderCase{"BareName", [](const TempDir&) { return std::wstring(); }, L"tovralin.db", -1, false,
                   "is not a full path"},
        LoaderCase{"RelativeFolder", [](const TempDir&) { return std::wstring(L"bin\\"); }, L"tovralin.db", -1,
                   false, "is not a full path"}),
    [](const testing::TestParamInfo<LoaderCase>& info) { return info.param.name; });

TEST(Loader, DatabaseThatCannotOpenLeavesTheStoreClosed) {
    TempDir dir;
    // A folder at the database path makes SQLite's open fail; OpenHistoryDb still returns 0 and
    // the store stays closed.
    CreateDirectoryW(dir.File(L"tovralin.db").c_str(), nullptr);  // a folder where the file should be
    EXPECT_EQ(OpenHistoryDb(dir.File(L"tovralin.db"), BinFolder()), 0);
    EXPECT_FALSE(IsHistoryDbOpen());
    int value = 0;
    EXPECT_EQ(RunQuery(L"select 1", RowToInt, &value), 0);
    EXPECT_EQ(value, 0);
}

TEST(Loader, SecondOpenWithAnotherPathChangesNothing) {
    TempDir dir;
    TempDir otherLibrary;
    {
        enginetest::OpenStore store(dir.File(L"first.db"));
        ASSERT_TRUE(IsHistoryDbOpen());
        // With a connection open OpenHistoryDb returns 0 before loading anything, so the
        // incomplete library in the other folder is never loaded.
        EXPECT_EQ(OpenHistoryDb(dir.File(L"second.db"), FolderWithIncompleteLibrary(otherLibrary)), 0);
        EXPECT_TRUE(IsHistoryDbOpen());
        EXPECT_EQ(RunQuery(L"create table kept(x)", nullptr, nullptr), 0);
    }
    // second.db was never created, and the table went into first.db.
    EXPECT_FALSE(FileExists(dir.File(L"second.db")));
    EXPECT_EQ(testsupport::QueryHistoryValue(dir.File(L"first.db"),
                                             L"select count(*) from sqlite_master where name = 'kept'"),
              L"1");
}

// The store keeps its history's refill request open while the history is
// open: a request made while no watcher of the mirror waits (one stopped for
// a move of the database folder) stays set for the watcher that opens it
// next. With the history closed there is nothing to refill.
TEST(Loader, AnOpenHistoryKeepsItsRefillRequestForTheWatcher) {
    TempDir dir;
    {
        enginetest::OpenStore store(dir.File(L"tovralin.db"));
        ASSERT_TRUE(IsHistoryDbOpen());
        EXPECT_TRUE(history_refill_signal::Raise()) << "nobody kept the request";
        const UniqueHandle watcher = history_refill_signal::Open(dir.File(L"tovralin.db"));
        // A zero timeout only polls: the event must already be set when the watcher opens it.
        EXPECT_EQ(WaitForSingleObject(watcher.Get(), 0), WAIT_OBJECT_0) << "the request was not kept for the watcher";
    }
    EXPECT_FALSE(history_refill_signal::Raise()) << "a closed history was asked to be refilled";
}

TEST(Loader, UnLoadWithoutConnectionOnlyTraces) {
    std::string traced;
    {
        enginetest::TraceOn trace;
        testsupport::StdoutCapture capture;
        UnLoadNardwell();
        traced = capture.Text();
    }
    EXPECT_EQ(enginetest::LinesWith(traced, "").size(), 1u) << traced;
    EXPECT_NE(traced.find("Function: UnLoadNardwell Line: 169"), std::string::npos) << traced;
    EXPECT_FALSE(IsHistoryDbOpen());
}

TEST(CheckSqliteLibrary, RemembersOnlyAFolderThatHoldsTheLibrary) {
    TempDir empty;
    testsupport::FakeMessageBoxes boxes;
    CheckSqliteLibrary(BinFolder());
    EXPECT_EQ(GetSqliteFolder(), BinFolder());
    EXPECT_TRUE(boxes.Calls().empty());

    CheckSqliteLibrary(empty.Path());
    EXPECT_EQ(GetSqliteFolder(), BinFolder()) << "a missing library keeps the folder known before";
    const auto calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, L"File not found: " + empty.Path() + L"sqlite3.dll");
    EXPECT_EQ(calls[0].caption, L"Kelvarin");
    EXPECT_EQ(calls[0].flags, static_cast<UINT>(MB_OK));
}

}  // namespace

/*
 * Tests DbConnection against real SQLite files in temporary folders, along with the busy pauses
 * and the write-failure table it relies on. Each test builds a small database (SmallDb). Where a
 * busy file is needed, it holds that file through HistoryDbLock or an unshared Windows handle.
 * RecordedPauses records the retry pauses, and its OnPause callback lets a test free the file
 * during a chosen pause. Captured debug output counts the lines a failure writes, and two helper
 * classes swap SQLite's default file system layer for a counting copy while they live. Since one
 * busy bound serves a whole connection, tests that need a fresh bound make a fresh connection.
 */
#include "DbConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <numeric>
#include <memory>
#include <optional>

#include "BusyPauses.h"
#include "HistoryDb.h"
#include "RecordedPauses.h"
#include "SeamFakes.h"
#include "TempDir.h"
#include "UniqueHandle.h"
#include "Utf8Text.h"

using testsupport::CapturedDebugOutput;
using testsupport::ExecuteHistorySql;
using testsupport::HistoryDbLock;
using testsupport::QueryHistoryValue;
using testsupport::TempDir;

namespace {

// Compares whole captured lines, so the expected text must carry the newlines written with it, as
// "\nExecute ERROR not connected.\n" does.
std::size_t CountLines(const CapturedDebugOutput& output, const std::wstring& line) {
    const auto lines = output.Lines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Counts lines holding `fragment` anywhere, for messages whose surrounding wording the test does
// not pin down.
std::size_t CountContaining(const CapturedDebugOutput& output, const std::wstring& fragment) {
    const auto lines = output.Lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::wstring& line) {
        return line.find(fragment) != std::wstring::npos;
    }));
}

// A small database: People(id, name, born) with three rows.
struct SmallDb {
    SmallDb() {
        // Besides the named columns, each row has a height, and an empty table Empty exists. Row
        // 2's name is non-ASCII and its height NULL; row 3's name is NULL and its born of
        // 3000000000 does not fit 32 bits. The tests lean on each of these.
        ExecuteHistorySql(path, L"create table People (id integer primary key, name text, born integer, height real);"
                                L"insert into People values (1, 'Ann', 86400, 1.75);"
                                L"insert into People values (2, 'J\x00F6rg', -5, NULL);"
                                L"insert into People values (3, NULL, 3000000000, 2.5);"
                                L"create table Empty (id integer);");
    }
    TempDir dir;
    // dir is declared before path, so the folder exists when the path is taken from it; utf8
    // follows path for the same reason and is the form DbConnection takes.
    std::wstring path = dir.File(L"small.db");
    std::string utf8 = EncodeUtf8(path);
};

// Busy pauses start short, grow, never exceed the longest, and end once
// their sum reaches the bound.
void ExpectBoundedGrowingPauses(const std::vector<unsigned>& pauses) {
    ASSERT_FALSE(pauses.empty());
    EXPECT_EQ(pauses.front(), BusyPauses::kFirstMs);
    // The last pause is left out of the order check: the pauses must add up to exactly kTotalMs,
    // so the final one may be cut to what remains of the bound and be shorter than the one before.
    EXPECT_TRUE(std::is_sorted(pauses.begin(), pauses.end() - 1)) << "pauses shrink";
    EXPECT_LE(*std::max_element(pauses.begin(), pauses.end()), BusyPauses::kLongestMs);
    // Equal, not just at most: the bound is spent to the millisecond before the connection gives
    // up.
    EXPECT_EQ(std::accumulate(pauses.begin(), pauses.end(), 0u), BusyPauses::kTotalMs);
}

// While it lives, a copy of SQLite's default file system layer stands in
// for it; its owner replaces the entries it wants to watch, then registers it.
class DefaultVfsStandIn {
public:
    // m_real is declared before m_standIn, so it is set first and the copy takes every entry of
    // the real layer; only the name differs until the owner replaces an entry.
    explicit DefaultVfsStandIn(const char* name) : m_real(sqlite3_vfs_find(nullptr)), m_standIn(*m_real) {
        m_standIn.zName = name;
    }
    ~DefaultVfsStandIn() {
        // Unregistering the copy and registering the real layer again as default (the 1) undoes
        // Register, so later tests open files through SQLite's own layer.
        sqlite3_vfs_unregister(&m_standIn);
        sqlite3_vfs_register(m_real, 1);
    }
    DefaultVfsStandIn(const DefaultVfsStandIn&) = delete;
    DefaultVfsStandIn& operator=(const DefaultVfsStandIn&) = delete;

    sqlite3_vfs* Real() const { return m_real; }
    sqlite3_vfs& StandIn() { return m_standIn; }
    // The 1 makes the copy SQLite's default, so connections opened without naming a layer go
    // through it while it is registered.
    void Register() { sqlite3_vfs_register(&m_standIn, 1); }

private:
    sqlite3_vfs* m_real;
    sqlite3_vfs m_standIn;
};

// While it lives, counts the sleeps SQLite takes by itself through its
// default file system layer, the way a busy handler waits.
class SqliteOwnSleeps {
public:
    SqliteOwnSleeps() {
        s_real = m_vfs.Real();
        s_count = 0;
        // The entry must be a plain function pointer, so the lambda captures nothing and reaches
        // the real layer and the count through static members; two instances living at once would
        // share one count.
        m_vfs.StandIn().xSleep = [](sqlite3_vfs*, int microseconds) {
            // Each sleep is counted and then taken for real by the default layer, so SQLite's
            // timing is unchanged.
            ++s_count;
            return s_real->xSleep(s_real, microseconds);
        };
        m_vfs.Register();
    }

    int Count() const { return s_count; }

private:
    static inline sqlite3_vfs* s_real = nullptr;
    // Shared by every instance and reset to 0 by each constructor.
    static inline std::atomic<int> s_count{0};
    DefaultVfsStandIn m_vfs{"kelvarin-counting-sleeps"};
};

// While it lives, counts the main database files SQLite opens through its
// default file system layer.
class SqliteOwnOpens {
public:
    SqliteOwnOpens() {
        s_real = m_vfs.Real();
        s_count = 0;
        m_vfs.StandIn().xOpen = [](sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
            // Only opens flagged as a main database file count; journals and temporary files
            // opened along the way do not.
            if (flags & SQLITE_OPEN_MAIN_DB) ++s_count;
            return s_real->xOpen(s_real, name, file, flags, outFlags);
        };
        m_vfs.Register();
    }

    int Count() const { return s_count; }

private:
    static inline sqlite3_vfs* s_real = nullptr;
    static inline std::atomic<int> s_count{0};
    DefaultVfsStandIn m_vfs{"kelvarin-counting-opens"};
};

}  // namespace

TEST(BusyPauses, StartShortGrowToTheLongestAndEndAtTheBound) {
    testsupport::RecordedPauses pauses;
    unsigned spent = 0;
    // spent holds the time paused so far and outlives busy; a second BusyPauses over the same
    // counter finds the bound already spent, as checked below.
    BusyPauses busy(spent);
    int retries = 0;
    while (busy.PauseBeforeRetry()) ASSERT_LT(++retries, 1000);
    const auto taken = pauses.Pauses();
    ASSERT_GE(taken.size(), 7u);
    // The first seven pauses double from 5 ms to 160 ms, and then the growth stops at 250; later
    // pauses are only checked against the bound.
    EXPECT_EQ(std::vector<unsigned>(taken.begin(), taken.begin() + 7),
              (std::vector<unsigned>{5, 10, 20, 40, 80, 160, 250}));
    ExpectBoundedGrowingPauses(taken);
    EXPECT_FALSE(busy.PauseBeforeRetry());
    // A new BusyPauses over the spent counter refuses at once, which keeps a connection's later
    // statements from waiting again.
    EXPECT_FALSE(BusyPauses(spent).PauseBeforeRetry()) << "the bound is shared";
    EXPECT_EQ(pauses.Pauses().size(), taken.size()) << "a spent bound pauses no more";
    // The extended code SQLITE_BUSY_SNAPSHOT counts as busy like the primary codes; a file that
    // cannot be opened, or is damaged, does not.
    EXPECT_TRUE(IsBusyCode(SQLITE_BUSY) && IsBusyCode(SQLITE_LOCKED) && IsBusyCode(SQLITE_BUSY_SNAPSHOT));
    EXPECT_FALSE(IsBusyCode(SQLITE_ERROR) || IsBusyCode(SQLITE_CANTOPEN) || IsBusyCode(SQLITE_CORRUPT));
}

// Only a failure of writing the file, its journal or its folder is the
// history's write failure; failed locks, reads, checks and allocations are not.
TEST(BusyPauses, WriteFailuresAreTheFailuresOfWriting) {
    using history_damage_signal::WriteFailure;
    struct Case {
        int code;
        std::optional<WriteFailure> failure;
    };
    // Extended codes decide it: SQLITE_READONLY_RECOVERY is a read-only file but
    // SQLITE_READONLY_DBMOVED is no write failure. Among the I/O errors, only writing, syncing,
    // truncating and deleting count; reads, locks and shared-memory calls do not.
    const Case cases[] = {
        {SQLITE_FULL, WriteFailure::DiskFull},
        {SQLITE_READONLY, WriteFailure::ReadOnly},
        {SQLITE_READONLY_RECOVERY, WriteFailure::ReadOnly},
        {SQLITE_READONLY_DIRECTORY, WriteFailure::NoJournal},
        {SQLITE_READONLY_DBMOVED, std::nullopt},
        {SQLITE_CANTOPEN, WriteFailure::NoJournal},
        {SQLITE_IOERR, WriteFailure::WriteError},
        {SQLITE_IOERR_WRITE, WriteFailure::WriteError},
        {SQLITE_IOERR_FSYNC, WriteFailure::WriteError},
        {SQLITE_IOERR_DIR_FSYNC, WriteFailure::WriteError},
        {SQLITE_IOERR_TRUNCATE, WriteFailure::WriteError},
        {SQLITE_IOERR_DELETE, WriteFailure::WriteError},
        {SQLITE_IOERR_READ, std::nullopt},
        {SQLITE_IOERR_SHORT_READ, std::nullopt},
        {SQLITE_IOERR_LOCK, std::nullopt},
        {SQLITE_IOERR_RDLOCK, std::nullopt},
        {SQLITE_IOERR_UNLOCK, std::nullopt},
        {SQLITE_IOERR_CHECKRESERVEDLOCK, std::nullopt},
        {SQLITE_IOERR_ACCESS, std::nullopt},
        {SQLITE_IOERR_FSTAT, std::nullopt},
        {SQLITE_IOERR_NOMEM, std::nullopt},
        {SQLITE_IOERR_SEEK, std::nullopt},
        {SQLITE_IOERR_CLOSE, std::nullopt},
        {SQLITE_IOERR_SHMOPEN, std::nullopt},
        {SQLITE_IOERR_SHMSIZE, std::nullopt},
        {SQLITE_IOERR_GETTEMPPATH, std::nullopt},
        {SQLITE_BUSY, std::nullopt},
        {SQLITE_CORRUPT, std::nullopt},
        {SQLITE_ERROR, std::nullopt},
    };
    // The message names the code by SQLite's text and number, so a wrong row of the table is found
    // at once.
    for (const Case& c : cases) EXPECT_EQ(WriteFailureOf(c.code), c.failure) << sqlite3_errstr(c.code) << " " << c.code;
}

// A file that does not exist will not appear by waiting: no pause, one line.
TEST(DbConnection, AMissingFileFailsAtOnce) {
    TempDir dir;
    testsupport::RecordedPauses pauses;
    CapturedDebugOutput output;
    DbConnection connection(EncodeUtf8(dir.File(L"missing.db")));

    EXPECT_EQ(connection.Connect(DbConnection::kOpenReadOnly), E_FAIL);
    EXPECT_EQ(CountContaining(output, L"missing.db: no such file"), 1u);
    // Exactly one debug line: the failure is reported once, with no attempt lines.
    EXPECT_EQ(output.Lines().size(), 1u);
    // No pause was recorded, so the missing file never reached the retry loop.
    EXPECT_TRUE(pauses.Pauses().empty());
    EXPECT_FALSE(connection.Connected());
    // A failed Connect leaves no handle behind.
    EXPECT_EQ(connection.Handle(), nullptr);
}

// A file another program holds with no sharing is busy like a locked one:
// tried again within the connection's bound. SQLite's own open of such a
// file repeats itself for over a second before failing, so every try is a
// look at the file instead, and the history's user hears within the bound.
TEST(DbConnection, AFileHeldWithoutSharingIsTriedAgainWithinTheBound) {
    SmallDb db;
    {
        testsupport::RecordedPauses pauses;
        SqliteOwnOpens opens;
        // Share mode 0 lets no other open of the file succeed until this handle closes, whether
        // SQLite's or the connection's own look at the file.
        const UniqueHandle held(CreateFileW(db.path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        DbConnection connection(db.utf8);
        // Unlike the missing file, this fails only after the full bound of pauses, with
        // GaveUpOnBusy set.
        EXPECT_EQ(connection.Connect(DbConnection::kOpenReadWrite), E_FAIL);
        EXPECT_TRUE(connection.GaveUpOnBusy());
        ExpectBoundedGrowingPauses(pauses.Pauses());
        // No main-file open reached SQLite, so each try was the connection's own look at the file,
        // not SQLite's long repeated open.
        EXPECT_EQ(opens.Count(), 0) << "SQLite was asked to open a file held without sharing";
    }
    // Outside the block, the handle is closed and the real layer restored, so the same path opens
    // at once.
    DbConnection connection(db.utf8);
    EXPECT_EQ(connection.Connect(DbConnection::kOpenReadWrite), S_OK) << "the file is free again";
}

TEST(DbConnection, AnyOtherOpenErrorEndsAtOnce) {
    SmallDb db;
    testsupport::RecordedPauses pauses;
    CapturedDebugOutput output;
    DbConnection connection(db.utf8);

    EXPECT_EQ(connection.Connect(0), E_FAIL);  // neither read-only nor read-write: misuse
    // One report line from one attempt: the refused open is not tried again.
    EXPECT_EQ(CountContaining(output, L"ERROR TO TRY CONNECT"), 1u);
    EXPECT_TRUE(pauses.Pauses().empty());
}

TEST(DbConnection, OpeningForWritingNeverCreatesAFile) {
    TempDir dir;
    testsupport::RecordedPauses pauses;
    const std::wstring path = dir.File(L"tovralin.db");
    DbConnection connection(EncodeUtf8(path));

    // kOpenReadWrite carries no SQLITE_OPEN_CREATE, so opening a missing file fails instead of
    // making an empty database; the file's absence afterwards shows it.
    EXPECT_EQ(connection.Connect(DbConnection::kOpenReadWrite), E_FAIL);
    EXPECT_FALSE(testsupport::FileExists(path));
}

TEST(DbConnection, ConnectsAndReconnects) {
    SmallDb db;
    DbConnection connection(db.utf8);
    ASSERT_EQ(connection.Connect(DbConnection::kOpenReadWrite), S_OK);
    EXPECT_NE(connection.Handle(), nullptr);
    EXPECT_TRUE(connection.Connected());
    // Connecting again closes the first handle before opening the new one, here read-only, as
    // sqlite3_db_readonly reports for "main".
    ASSERT_EQ(connection.Connect(DbConnection::kOpenReadOnly), S_OK);
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(sqlite3_db_readonly(connection.Handle(), "main"), 1);
    // Close gives 0 and leaves the object unconnected with a null handle, ready to Connect again.
    EXPECT_EQ(connection.Close(), 0);
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(connection.Handle(), nullptr);
}

TEST(DbConnection, SelectCollectsRowsAndClosesWhenAsked) {
    SmallDb db;
    DbConnection connection(db.utf8);
    DbRows rows;
    // The conditions form the where clause; connectAndClose opens read-only, so no Connect is
    // needed first, and the connection is closed again afterwards.
    ASSERT_EQ(connection.Select({"id", "name"}, {"People"}, {"id >= 2"}, rows, true), 0);
    // Row 3's NULL name arrives as an empty text; row 2's name arrives as its UTF-8 bytes.
    EXPECT_EQ(rows, (DbRows{{"2", "J\xC3\xB6rg"}, {"3", ""}}));
    EXPECT_FALSE(connection.Connected());
}

TEST(DbConnection, SelectWithoutConnectionReportsIt) {
    SmallDb db;
    CapturedDebugOutput output;
    DbConnection connection(db.utf8);
    DbRows rows;
    // With connectAndClose false on an object that never connected, Select opens nothing and gives
    // 1, leaving rows untouched.
    EXPECT_EQ(connection.Select({"id"}, {"People"}, {}, rows, false), 1);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(CountLines(output, L"\nExecute ERROR not connected.\n"), 1u);
}

// Waiting cannot mend a missing table or column: only a busy database is
// tried again.
TEST(DbConnection, AFailingSelectIsReportedAtOnce) {
    SmallDb db;
    testsupport::RecordedPauses pauses;
    CapturedDebugOutput output;
    DbConnection connection(db.utf8);
    // rows starts with a row of its own, to show that a failed Select neither clears nor appends.
    DbRows rows{{"kept"}};
    EXPECT_EQ(connection.Select({"id"}, {"Nope"}, {}, rows, true), 1);
    EXPECT_EQ(connection.Select({"nosuchcolumn"}, {"People"}, {}, rows, true), 1);
    EXPECT_EQ(rows, (DbRows{{"kept"}}));
    // Neither failure was retried: not a single pause.
    EXPECT_TRUE(pauses.Pauses().empty());
    EXPECT_EQ(CountLines(output, L"SQL error: no such table: Nope\n"), 1u);
}

TEST(DbConnection, ASelectStillBusyAfterEveryAttemptIsReported) {
    SmallDb db;
    testsupport::RecordedPauses pauses;
    CapturedDebugOutput output;
    // Another connection holds an exclusive lock for the whole test, so every attempt finds the
    // file busy until the bound runs out.
    HistoryDbLock lock(db.path, HistoryDbLock::Kind::Exclusive);
    DbConnection connection(db.utf8);
    DbRows rows;
    EXPECT_EQ(connection.Select({"id"}, {"People"}, {}, rows, true), 1);
    EXPECT_TRUE(rows.empty());
    ExpectBoundedGrowingPauses(pauses.Pauses());
}

TEST(DbConnection, ASelectOnABusyDatabaseGoesThroughOnceItIsFree) {
    SmallDb db;
    testsupport::RecordedPauses pauses;
    auto lock = std::make_unique<HistoryDbLock>(db.path, HistoryDbLock::Kind::Exclusive);
    pauses.OnPause([&](std::size_t number) {
        // Pauses are numbered from 1: the lock goes during the third pause, so the fourth attempt
        // reads the rows after 5, 10 and 20 ms.
        if (number == 3) lock.reset();
    });
    DbConnection connection(db.utf8);
    DbRows rows;
    EXPECT_EQ(connection.Select({"id"}, {"People"}, {}, rows, true), 0);
    EXPECT_EQ(rows, (DbRows{{"1"}, {"2"}, {"3"}}));
    EXPECT_EQ(pauses.Pauses(), (std::vector<unsigned>{5, 10, 20}));
}

// A statement that fails after some rows came back leaves the caller's
// rows as they were: no partial result arrives.
TEST(DbConnection, RowsOfAFailedAttemptAreNotKept) {
    SmallDb db;
    testsupport::RecordedPauses pauses;
    // abs() of the smallest integer fails, here on the third row only.
    const std::string failsOnRowThree = "case when born > 2000000000 then abs(-9223372036854775807 - 1) else born end";
    DbConnection connection(db.utf8);

    DbRows rows{{"kept"}};
    // Rows 1 and 2 were read before row 3 failed, yet rows keeps only its own row: nothing of a
    // failed statement reaches the caller.
    EXPECT_EQ(connection.Select({"id", failsOnRowThree}, {"People"}, {}, rows, true), 1);
    EXPECT_EQ(rows, (DbRows{{"kept"}}));

    ExecuteHistorySql(db.path, L"update People set born = 3000000000 where id = 3");
    // Select's connectAndClose closed the connection, so Run needs an explicit Connect.
    ASSERT_EQ(connection.Connect(DbConnection::kOpenReadOnly), S_OK);
    DbRows bound;
    EXPECT_EQ(connection.Run("select id, " + failsOnRowThree + " from People", {}, &bound), SQLITE_ERROR);
    // Run likewise hands over no row when the statement fails midway.
    EXPECT_TRUE(bound.empty());
}

TEST(DbConnection, SingleValues) {
    SmallDb db;
    DbConnection connection(db.utf8);
    const std::vector<std::string> people{"People"};

    std::string text = "old";
    EXPECT_EQ(connection.GetText({"name"}, people, {"id = 1"}, &text), S_OK);
    EXPECT_EQ(text, "Ann");
    // No row matches, so the text becomes empty rather than keeping "old".
    EXPECT_EQ(connection.GetText({"name"}, people, {"id = 99"}, &text), S_OK);
    EXPECT_EQ(text, "");

    BSTR name = nullptr;
    ASSERT_EQ(connection.GetString({"name"}, people, {"id = 2"}, &name), S_OK);
    EXPECT_STREQ(name, L"J\x00F6rg");
    SysFreeString(name);
    // A missing row still gives an allocated BSTR of length 0, which the caller frees like any
    // other.
    ASSERT_EQ(connection.GetString({"name"}, people, {"id = 99"}, &name), S_OK);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(SysStringLen(name), 0u);
    SysFreeString(name);

    struct LongCase {
        const char* condition;
        long lowest, highest, expected;
    };
    // 86400 lies in 0..100000; 86400 above 1000 and -5 below 0 both give 0. 3000000000 exceeds a
    // 32-bit long even with the full range allowed, so it gives 0, as a missing row does.
    const LongCase longs[] = {
        {"id = 1", 0, 100000, 86400},
        {"id = 1", 0, 1000, 0},          // above the range
        {"id = 2", 0, 1000, 0},          // below the range
        {"id = 2", -10, 10, -5},
        {"id = 3", -2147483647 - 1, 2147483647, 0},  // beyond 32 bits
        {"id = 99", -10, 10, 0},         // no row
    };
    for (const LongCase& c : longs) {
        // Starting at 12345 shows that GetLong wrote every result, the zeros included.
        long value = 12345;
        EXPECT_EQ(connection.GetLong({"born"}, people, {c.condition}, c.lowest, c.highest, &value), S_OK);
        EXPECT_EQ(value, c.expected) << c.condition;
    }

    double height = -1;
    EXPECT_EQ(connection.GetDouble({"height"}, people, {"id = 1"}, &height), S_OK);
    EXPECT_DOUBLE_EQ(height, 1.75);
    EXPECT_EQ(connection.GetDouble({"height"}, people, {"id = 2"}, &height), S_OK);
    // Row 2's NULL height reads as 0.0.
    EXPECT_DOUBLE_EQ(height, 0.0);

    DATE date = 0;
    EXPECT_EQ(connection.GetDate({"born"}, people, {"id = 1"}, &date), S_OK);
    // born is in seconds: 86400 is one day, and the two results differ by exactly 1.0, the missing
    // row giving the date of 0 seconds.
    EXPECT_DOUBLE_EQ(date, 25570.125);
    EXPECT_EQ(connection.GetDate({"born"}, people, {"id = 99"}, &date), S_OK);
    EXPECT_DOUBLE_EQ(date, 25569.125);

    // Every getter answers a null out-pointer with E_POINTER.
    EXPECT_EQ(connection.GetText({"name"}, people, {}, nullptr), E_POINTER);
    EXPECT_EQ(connection.GetString({"name"}, people, {}, nullptr), E_POINTER);
    EXPECT_EQ(connection.GetLong({"born"}, people, {}, 0, 1, nullptr), E_POINTER);
    EXPECT_EQ(connection.GetDouble({"height"}, people, {}, nullptr), E_POINTER);
    EXPECT_EQ(connection.GetDate({"born"}, people, {}, nullptr), E_POINTER);
}

TEST(DbConnection, ExecuteWithTheCollectors) {
    SmallDb db;
    DbConnection connection(db.utf8);
    ASSERT_EQ(connection.Connect(DbConnection::kOpenReadOnly), S_OK);

    std::string scalar = "untouched";
    EXPECT_EQ(connection.Execute("select max(id) from Empty", ScalarCollector, &scalar), SQLITE_OK);
    // max(id) of an empty table gives one row holding NULL, and that value arrives as "0".
    EXPECT_EQ(scalar, "0");
    EXPECT_EQ(connection.Execute("select id from Empty", ScalarCollector, &scalar), SQLITE_OK);
    EXPECT_EQ(scalar, "0");  // no row leaves the text as it was
    EXPECT_EQ(connection.Execute("select max(id) from People", ScalarCollector, &scalar), SQLITE_OK);
    EXPECT_EQ(scalar, "3");

    std::vector<std::string> names;
    EXPECT_EQ(connection.Execute("select name from People order by id", ListCollector, &names), SQLITE_OK);
    // Row 3's NULL name is left out of the list, so only two names come back.
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "J\xC3\xB6rg"}));

    DbRows rows;
    EXPECT_EQ(connection.Execute("select id, name from People where id = 3", RowsCollector, &rows), SQLITE_OK);
    // RowsCollector, like Select, gives a NULL as an empty text.
    EXPECT_EQ(rows, (DbRows{{"3", ""}}));
}

TEST(DbConnection, ExecuteWithoutConnectionReportsIt) {
    SmallDb db;
    CapturedDebugOutput output;
    DbConnection connection(db.utf8);
    // Without a connection, Execute gives 1 and writes the same not-connected line as Select.
    EXPECT_EQ(connection.Execute("select 1"), 1);
    EXPECT_EQ(CountLines(output, L"\nExecute ERROR not connected.\n"), 1u);
}

// The caller's clean-up statement runs once after each failed attempt, so
// the next attempt fails for the script's own reason, not for the alias in
// use; a failure that waiting cannot mend is not tried again.
TEST(DbConnection, TheCleanUpRunsOnceAfterEachFailedAttempt) {
    SmallDb db;
    TempDir other;
    const std::wstring attached = other.File(L"other's.db");
    ExecuteHistorySql(attached, L"create table Contacts (id integer)");
    testsupport::RecordedPauses pauses;
    CapturedDebugOutput output;
    DbConnection connection(db.utf8);
    ASSERT_EQ(connection.Connect(DbConnection::kOpenReadWrite), S_OK);

    std::string path = EncodeUtf8(attached);
    std::string quoted;
    // The file name holds an apostrophe, so each single quote is doubled to keep the path one SQL
    // string literal.
    for (char c : path) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    const std::string detach = "DETACH DATABASE skypeDb;";
    const std::string attach = "attach DATABASE '" + quoted + "' as skypeDb; ";
    // Counts the databases attached as skypeDb: "1" while attached, "0" once detached.
    auto attachedNow = [&] {
        std::string databases;
        connection.Execute("select count(*) from pragma_database_list where name = 'skypeDb'", ScalarCollector,
                           &databases);
        return databases;
    };

    // The failed insert stops the text before its own detach; the clean-up detach runs in its
    // place.
    EXPECT_EQ(connection.Execute(attach + "insert into Nope select id from skypeDb.Contacts; " + detach, nullptr,
                                 nullptr, detach),
              SQLITE_ERROR);
    EXPECT_TRUE(pauses.Pauses().empty());
    EXPECT_EQ(CountContaining(output, L"no such table: Nope"), 1u);
    // The alias is gone after the failed script, so the clean-up ran.
    EXPECT_EQ(attachedNow(), "0");

    // Busy (another connection is writing the attached file): every attempt
    // attaches again, and the clean-up ran exactly once before it (a second
    // detach would fail with "no such database").
    {
        // A reserved lock lets other connections read the attached file but not write it, so the
        // attach goes through and the insert into it is busy.
        HistoryDbLock lock(attached, HistoryDbLock::Kind::Reserved);
        EXPECT_EQ(connection.Execute(attach + "insert into skypeDb.Contacts values (1); " + detach, nullptr, nullptr,
                                     detach),
                  SQLITE_BUSY);
    }
    ExpectBoundedGrowingPauses(pauses.Pauses());
    // No "already in use": each attempt's attach found the alias free, so the detach ran before
    // every retry.
    EXPECT_EQ(CountContaining(output, L"already in use"), 0u);
    EXPECT_EQ(CountContaining(output, L"no such database"), 0u);
    EXPECT_EQ(attachedNow(), "0");

    // Without a clean-up statement nothing else runs, whatever the text says.
    CapturedDebugOutput alone;
    EXPECT_EQ(connection.Execute("select 1 as skypedb from Nope"), SQLITE_ERROR);
    // A single line: the statement's own error, with no clean-up or retry output.
    EXPECT_EQ(alone.Lines().size(), 1u);
}

// Another file attached for one script: the script reads it and leaves it
// detached however it ended. When the attach itself fails, the trouble is
// the other file's: not damage, not a failure to write this one.
TEST(DbConnection, ExecuteAttachedTellsTheOtherFilesTroubleApart) {
    struct Case {
        const char* name;
        // Makes the other file; the handle keeps a lock on it while it lives.
        std::function<std::shared_ptr<void>(const std::wstring& other)> prepare;
        const char* statement;
        int result;
        bool attachFailure;
        bool busy;
    };
    // Gives the other file a Contacts table holding id 7, and keeps no lock (a null handle).
    const auto contacts = [](const std::wstring& other) -> std::shared_ptr<void> {
        ExecuteHistorySql(other, L"create table Contacts (id integer); insert into Contacts values (7)");
        return nullptr;
    };
    const Case cases[] = {
        {"it reads the other file", contacts, "insert into People (id) select id from other.Contacts;", SQLITE_OK,
         false, false},
        {"the script fails after the attach", contacts, "insert into Nope select id from other.Contacts;",
         SQLITE_ERROR, false, false},
        {"the other file is missing", [](const std::wstring&) { return std::shared_ptr<void>(); },
         "insert into People (id) values (8);", SQLITE_CANTOPEN, true, false},
        {"the other file is no database",
         [](const std::wstring& other) {
             // 4096 bytes with no SQLite header, so attaching the file gives SQLITE_NOTADB.
             testsupport::WriteFileBytes(other, std::string(4096, 'x'));
             return std::shared_ptr<void>();
         },
         "insert into People (id) values (8);", SQLITE_NOTADB, true, false},
        {"the other file stays busy",
         [&](const std::wstring& other) -> std::shared_ptr<void> {
             contacts(other);
             // The returned lock keeps the other file exclusively locked until the case ends, so
             // its attach stays busy for the whole bound.
             return std::make_shared<HistoryDbLock>(other, HistoryDbLock::Kind::Exclusive);
         },
         "insert into People (id) select id from other.Contacts;", SQLITE_BUSY, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDb db;
        const std::wstring other = db.dir.File(L"other's.db");
        // held lives to the end of the iteration, past every call on the connection below.
        const std::shared_ptr<void> held = c.prepare(other);
        testsupport::RecordedPauses pauses;
        // Each case has its own SmallDb and connection, so its bound and flags start fresh.
        DbConnection connection(db.utf8);
        ASSERT_EQ(connection.Connect(DbConnection::kOpenReadWrite), S_OK);

        EXPECT_EQ(connection.ExecuteAttached(EncodeUtf8(other), "other", c.statement), c.result);
        EXPECT_EQ(connection.AttachFailureSeen(), c.attachFailure);
        // Even a missing file or one that is no database marks neither damage nor a write failure
        // on this connection.
        EXPECT_EQ(connection.WriteFailureSeen(), std::nullopt);
        EXPECT_FALSE(connection.DamageSeen());
        EXPECT_EQ(connection.GaveUpOnBusy(), c.busy);
        EXPECT_EQ(pauses.Pauses().empty(), !c.busy) << "only a busy file is waited for";
        std::string attached;
        connection.Execute("select count(*) from pragma_database_list where name = 'other'", ScalarCollector,
                           &attached);
        // The alias is detached after every case, the failed attaches and the busy one included.
        EXPECT_EQ(attached, "0");
        std::string copied;
        connection.Execute("select count(*) from People where id = 7", ScalarCollector, &copied);
        // Row 7 reaches People only when the script went through; every failure leaves it out.
        EXPECT_EQ(copied, c.result == SQLITE_OK ? "1" : "0");
    }
}

// The server waits only through these pauses, never inside SQLite: a busy
// handler would sleep there, unseen by the retry-pause seam and outside the
// bound, once more for every attempt of every retry loop around the
// statement, with the server's locks held all the while.
TEST(DbConnection, ABusyDatabaseIsTriedAfterShortGrowingPausesUpToABound) {
    SmallDb db;
    testsupport::RecordedPauses pauses;
    SqliteOwnSleeps sleeps;
    CapturedDebugOutput output;
    HistoryDbLock lock(db.path, HistoryDbLock::Kind::Exclusive);
    DbConnection connection(db.utf8);
    ASSERT_EQ(connection.Connect(DbConnection::kOpenReadWrite), S_OK);

    // Another connection's exclusive lock keeps the write busy until the bound ends.
    EXPECT_EQ(connection.Execute("insert into People (name) values ('late')"), SQLITE_BUSY);
    ExpectBoundedGrowingPauses(pauses.Pauses());
    // One "Attempt " line per attempt: the first try, plus one after each pause.
    EXPECT_EQ(CountContaining(output, L"Attempt "), pauses.Pauses().size() + 1);
    // SqliteOwnSleeps counted no sleep, so no wait took place inside SQLite.
    EXPECT_EQ(sleeps.Count(), 0) << "SQLite waited by itself";
}

// One bound serves all statements of a connection: a file that stayed
// locked for the whole bound is not waited for again by the next statement.
TEST(DbConnection, OneBusyBoundServesEveryStatementOfAConnection) {
    SmallDb db;
    testsupport::RecordedPauses pauses;
    DbConnection connection(db.utf8);
    ASSERT_EQ(connection.Connect(DbConnection::kOpenReadWrite), S_OK);
    {
        HistoryDbLock lock(db.path, HistoryDbLock::Kind::Exclusive);
        EXPECT_EQ(connection.Execute("insert into People (name) values ('late')"), SQLITE_BUSY);
        ExpectBoundedGrowingPauses(pauses.Pauses());
        // taken marks the spent bound; no statement below may add a pause to it.
        const std::size_t taken = pauses.Pauses().size();

        DbRows rows;
        // A Select on the still-open connection fails at once on the busy file and reports it as
        // busy.
        EXPECT_EQ(connection.Select({"name"}, {"People"}, {}, rows, false), 1);
        EXPECT_TRUE(connection.LastFailureWasBusy());
        const SqlValue none[] = {std::int64_t{1}};
        EXPECT_EQ(connection.Run("select name from People where id = ?", none, &rows), SQLITE_BUSY);
        // Reconnecting keeps the spent bound: the Execute after it adds no pause either.
        ASSERT_EQ(connection.Connect(DbConnection::kOpenReadWrite), S_OK);
        EXPECT_EQ(connection.Execute("select 1 from People"), SQLITE_BUSY);
        EXPECT_EQ(pauses.Pauses().size(), taken) << "a later statement waited again";
    }
    // Once the lock is gone, the same connection writes without a pause.
    EXPECT_EQ(connection.Execute("insert into People (name) values ('free')"), SQLITE_OK);
    EXPECT_EQ(connection.Execute("insert into Nope values (1)"), SQLITE_ERROR);
    // LastFailureWasBusy follows the latest failure only, so the missing table clears it.
    EXPECT_FALSE(connection.LastFailureWasBusy());
    // The connection's work stopped short once: a later try is due.
    EXPECT_TRUE(connection.GaveUpOnBusy());
}

// Only a busy database calls for a later try: other failures would fail
// the same way again, and a busy moment waited out is no failure.
TEST(DbConnection, GaveUpOnBusyOnlyWhenTheBoundRanOutOnABusyDatabase) {
    SmallDb db;
    testsupport::RecordedPauses pauses;
    DbConnection waited(db.utf8);
    ASSERT_EQ(waited.Connect(DbConnection::kOpenReadWrite), S_OK);
    {
        auto lock = std::make_unique<HistoryDbLock>(db.path, HistoryDbLock::Kind::Exclusive);
        pauses.OnPause([&](std::size_t number) {
            // The lock goes during the second pause, so the third attempt goes through within the
            // bound.
            if (number == 2) lock.reset();
        });
        EXPECT_EQ(waited.Execute("insert into People (name) values ('after a wait')"), SQLITE_OK);
        // Removes the callback before lock, which it captures by reference, leaves scope.
        pauses.OnPause(nullptr);
    }
    // A busy moment that was waited out is not giving up.
    EXPECT_FALSE(waited.GaveUpOnBusy());

    DbConnection failing(db.utf8);
    ASSERT_EQ(failing.Connect(DbConnection::kOpenReadWrite), S_OK);
    EXPECT_EQ(failing.Execute("insert into Nope values (1)"), SQLITE_ERROR);
    const SqlValue none[] = {std::int64_t{1}};
    EXPECT_EQ(failing.Run("select nope from People where id = ?", none), SQLITE_ERROR);
    // A failing script and a failing bound statement, neither busy, leave the flag unset.
    EXPECT_FALSE(failing.GaveUpOnBusy());

    struct Case {
        const char* what;
        std::function<bool(DbConnection&)> gaveUp;
    };
    // Each kind of call, on a fresh connection with a fresh bound, gives up on the locked file and
    // sets the flag.
    const Case cases[] = {
        {"a script", [&](DbConnection& c) { return c.Execute("insert into People (name) values ('x')") != SQLITE_OK; }},
        {"a bound statement", [&](DbConnection& c) { return c.Run("select name from People where id = ?", none) != SQLITE_OK; }},
        {"a select", [&](DbConnection& c) {
             DbRows rows;
             return c.Select({"name"}, {"People"}, {}, rows, false) != 0;
         }},
    };
    for (const Case& c : cases) {
        DbConnection connection(db.utf8);
        ASSERT_EQ(connection.Connect(DbConnection::kOpenReadWrite), S_OK);
        // The lock is taken after Connect, so the open goes through and only the call finds the
        // file busy.
        HistoryDbLock lock(db.path, HistoryDbLock::Kind::Exclusive);
        EXPECT_TRUE(c.gaveUp(connection)) << c.what;
        EXPECT_TRUE(connection.GaveUpOnBusy()) << c.what;
    }
}

// A script that fails inside its own transaction leaves nothing behind, and
// the next attempt starts clean.
TEST(DbConnection, AFailedScriptDoesNotLeaveItsTransactionOpen) {
    SmallDb db;
    testsupport::RecordedPauses pauses;
    DbConnection connection(db.utf8);
    ASSERT_EQ(connection.Connect(DbConnection::kOpenReadWrite), S_OK);

    EXPECT_EQ(connection.Execute("begin; insert into People (name) values ('half'); insert into Nope values (1); commit;"),
              SQLITE_ERROR);
    // sqlite3_get_autocommit gives 1 only outside a transaction, so the failed attempt's begin was
    // rolled back.
    EXPECT_EQ(sqlite3_get_autocommit(connection.Handle()), 1);
    EXPECT_EQ(connection.Execute("insert into People (name) values ('after')"), SQLITE_OK);
    connection.Close();
    // Only 'after' exists above id 3: the insert of 'half' was undone with its transaction.
    EXPECT_EQ(QueryHistoryValue(db.path, L"select group_concat(name) from People where id > 3"), L"after");
}

TEST(DbConnection, RunBindsValues) {
    SmallDb db;
    DbConnection connection(db.utf8);
    ASSERT_EQ(connection.Connect(DbConnection::kOpenReadWrite), S_OK);

    // The text is bound as a value, so its quote and its drop are stored as letters and never run
    // as SQL; nullptr binds NULL.
    const SqlValue insert[] = {std::int64_t{10}, std::string("x'); drop table People; --"), nullptr, 1.25};
    EXPECT_EQ(connection.Run("insert into People (id, name, born, height) values (?1, ?2, ?3, ?4)", insert), SQLITE_OK);

    DbRows rows{{"kept"}};
    const SqlValue query[] = {std::string("x'); drop table People; --")};
    EXPECT_EQ(connection.Run("select id, name, born, height from People where name = ?", query, &rows), SQLITE_OK);
    // Run appends after the existing row; the NULL comes back empty and 1.25 as "1.25".
    EXPECT_EQ(rows, (DbRows{{"kept"}, {"10", "x'); drop table People; --", "", "1.25"}}));

    // Run takes a single statement: a text with two gives SQLITE_MISUSE.
    EXPECT_EQ(connection.Run("select 1; select 2", {}, nullptr), SQLITE_MISUSE);
    EXPECT_EQ(connection.Run("select * from Nope", {}, nullptr), SQLITE_ERROR);
}

TEST(DbConnection, RunRetriesABusyDatabaseAndEnds) {
    SmallDb db;
    testsupport::RecordedPauses pauses;
    DbConnection connection(db.utf8);
    ASSERT_EQ(connection.Connect(DbConnection::kOpenReadWrite), S_OK);
    const SqlValue values[] = {std::string("late")};
    {
        HistoryDbLock lock(db.path, HistoryDbLock::Kind::Exclusive);
        // Run retries the busy write until the bound is spent, then gives SQLITE_BUSY.
        EXPECT_EQ(connection.Run("insert into People (name) values (?)", values), SQLITE_BUSY);
        ExpectBoundedGrowingPauses(pauses.Pauses());
    }
    // Emptied so that the count below covers the fresh connection only.
    pauses.Clear();
    // A connection of its own: the first one spent its bound.
    DbConnection fresh(db.utf8);
    ASSERT_EQ(fresh.Connect(DbConnection::kOpenReadWrite), S_OK);
    auto lock = std::make_unique<HistoryDbLock>(db.path, HistoryDbLock::Kind::Exclusive);
    // The lock is released during the first pause, so the second attempt reads the row: one pause
    // in all.
    pauses.OnPause([&](std::size_t) { lock.reset(); });
    DbRows rows;
    EXPECT_EQ(fresh.Run("select name from People where id = 1", {}, &rows), SQLITE_OK);
    EXPECT_EQ(rows, (DbRows{{"Ann"}}));
    EXPECT_EQ(pauses.Pauses().size(), 1u);
}

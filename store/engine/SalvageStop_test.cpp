// A stop (the store's shutdown: a quit, a sign-out, a move of the history)
// ends a salvage under way at once, wherever its take-over is, and what it
// leaves is finished by a later salvage.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "HistoryConnection.h"
#include "HistoryDb.h"
#include "HistorySalvage.h"
#include "Nardwell.h"
#include "SalvageThread.h"
#include "SeamFakes.h"
#include "SqliteFileWatch.h"
#include "StorePaths.h"
#include "StoreSeams.h"
#include "TempDir.h"
#include "UniqueHandle.h"

namespace {

using testsupport::HistoryRows;
using testsupport::QueryHistoryDb;
using testsupport::QueryHistoryValue;

constexpr DWORD kBoundMs = 20000;
// Enough messages for the Messages table to span about 80 pages.
constexpr int kMessages = 3000;
// Reads of the file the take-over copies from that may still come once a
// stop is asked: the one under way and the next (a statement sees the stop
// a few dozen rows later, within a page or two).
constexpr int kReadsAfterTheStop = 3;

const wchar_t kMessageRows[] = L"select skype_id, body, conv_id, isdeleted from Messages order by skype_id";

std::wstring Body(int i) { return L"message " + std::to_wstring(i) + L" of a conversation that goes on for a while"; }

// A history of kMessages messages (the i-th with row id i), written in one
// statement.
void WriteHistory(const std::wstring& path) {
    testsupport::CreateHistoryDb(path, 18);
    testsupport::ExecuteHistorySql(
        path,
        L"insert into Users (skype_id, displayname, name, isauthorized) values (11, 'Ann', 'ann', 1);"
        L"insert into Conversations (skype_id, identity, displayname, type, date) values (21, 'ann', 'Ann', 1, "
        L"100), (22, 'grp', 'Group', 2, 200);"
        L"with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
            std::to_wstring(kMessages) +
            L"), t(i, at) as (select i, 1600000000 + i * 60 from n) insert into Messages (id, skype_id, body, "
            L"conv_id, sender_id, skype_timestamp, skype_date, skype_time, isdeleted) "
            L"select i, 1000 + i, 'message ' || i || ' of a conversation that goes on for a while', 21 + i % 2, "
            L"11, at, at / 86400 * 86400, at % 86400, case when i % 50 = 7 then 1 end from t;");
}

// The messages of WriteHistory's file, as kMessageRows reads them, but those
// with the row ids `lost`.
HistoryRows MessagesBut(const std::vector<std::pair<long long, long long>>& lost) {
    HistoryRows rows;
    for (int i = 1; i <= kMessages; ++i) {
        bool gone = false;
        for (const auto& range : lost) gone = gone || (i >= range.first && i <= range.second);
        if (!gone)
            rows.push_back({std::to_wstring(1000 + i), Body(i), i % 2 ? L"22" : L"21", i % 50 == 7 ? L"1" : L"<null>"});
    }
    return rows;
}

// Whether SQLite opened or reads `file` for the take-over: the kept file,
// or the copy SQLite's recovery made of it (a temporary file of the salvage).
bool IsTakeOverSource(const std::string& file) {
    return file == "tovralin.damaged.db" ||
           (file.rfind("kvs", 0) == 0 && file.size() > 4 && file.compare(file.size() - 4, 4, ".tmp") == 0);
}

// What the take-over does while it copies the Messages table: its reads of
// the file it copies from, and the commits into the fresh history (one
// journal each). `onRead` is told of each read, numbered from 1, on the
// salvage's thread before the read is made.
class MessagesCopyWatch {
public:
    explicit MessagesCopyWatch(std::function<void(int read)> onRead = {})
        : m_onRead(std::move(onRead)),
          m_watch([this](SqliteFileWatch::Event event, const std::string& file, int detail) {
              if (!m_copying) return;
              if (event == SqliteFileWatch::Event::Opened && file == "tovralin.db-journal" &&
                  (detail & SQLITE_OPEN_MAIN_JOURNAL))
                  ++m_commits;
              if (event == SqliteFileWatch::Event::Read && IsTakeOverSource(file)) {
                  const int read = ++m_reads;
                  if (m_onRead) m_onRead(read);
              }
          }) {
        seams::SetSalvageTableCopyObserver([this](const std::wstring& table) { m_copying = table == L"Messages"; });
    }
    ~MessagesCopyWatch() { seams::SetSalvageTableCopyObserver({}); }
    MessagesCopyWatch(const MessagesCopyWatch&) = delete;
    MessagesCopyWatch& operator=(const MessagesCopyWatch&) = delete;

    int Reads() const { return m_reads; }
    int Commits() const { return m_commits; }

private:
    std::function<void(int)> m_onRead;
    std::atomic<bool> m_copying{false};
    std::atomic<int> m_reads{0};
    std::atomic<int> m_commits{0};
    SqliteFileWatch m_watch;
};


std::string WayName(const testing::TestParamInfo<bool>& info) { return enginetest::SalvageWayName(info.param); }

// The kept file: WriteHistory's messages with the first leaf of the table
// scribbled over (so the kept file is read row by row when it is read table
// by table), and a leaf in the middle too.
class SalvageStopTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        WriteHistory(Kept());
        const long long first = testsupport::ScribbleFirstMessagesLeaf(Kept());
        ASSERT_GT(first, 0);
        const testsupport::MessagesLeaf middle = testsupport::ScribbleMessagesLeafHolding(Kept(), kMessages / 2);
        m_readable = MessagesBut({{1, first}, {middle.lowest, middle.highest}});
    }

    std::wstring Kept() const { return m_dir.File(L"tovralin.damaged.db"); }
    std::wstring Fresh(int number) const {
        const std::wstring folder = m_dir.File(L"fresh-" + std::to_wstring(number));
        CreateDirectoryW(folder.c_str(), nullptr);
        return folder + L"\\tovralin.db";
    }

    testsupport::TempDir m_dir;
    HistoryRows m_readable;
};

// Wherever the copy of the messages is when the stop comes (the first
// page, a quarter, half or three quarters in: inside a statement, or on
// the table-by-table way between two batches or rows), it reads at most a
// page or two more and takes nothing over; a later salvage into the same
// fresh history then takes over every readable message once.
TEST_P(SalvageStopTest, AStopDuringTheMessagesCopyEndsItWithinAPageAndALaterSalvageFinishesIt) {
    const enginetest::SalvageLibrary library(GetParam());
    int whole = 0;
    {
        const std::wstring fresh = Fresh(0);
        testsupport::CreateHistoryDb(fresh, 18);
        const MessagesCopyWatch watch;
        const SalvageOutcome outcome = SalvageDamagedHistory(library.Functions(), Kept(), fresh);
        ASSERT_TRUE(outcome.ran);
        ASSERT_EQ(outcome.recovered, GetParam());
        whole = watch.Reads();
    }
    ASSERT_GT(whole, 40) << "the copy of the messages reads too few pages to stop it halfway";

    const int stops[] = {1, whole / 4, whole / 2, whole * 3 / 4};
    for (size_t i = 0; i < std::size(stops); ++i) {
        const int stopAt = stops[i];
        SCOPED_TRACE("stopped at read " + std::to_string(stopAt) + " of " + std::to_string(whole));
        const std::wstring fresh = Fresh(static_cast<int>(i) + 1);
        testsupport::CreateHistoryDb(fresh, 18);
        std::atomic<bool> stop{false};
        SalvageSteps steps;
        steps.stopped = [&stop] { return stop.load(); };
        int reads = 0;
        SalvageOutcome stopped;
        {
            const MessagesCopyWatch watch([&stop, stopAt](int read) {
                if (read == stopAt) stop = true;
            });
            stopped = SalvageDamagedHistory(library.Functions(), Kept(), fresh, steps);
            reads = watch.Reads();
        }

        EXPECT_FALSE(stopped.ran);
        EXPECT_LE(reads - stopAt, kReadsAfterTheStop) << "the copy went on reading after the stop";
        EXPECT_LT(reads, whole);
        EXPECT_EQ(QueryHistoryValue(fresh, L"select count(*) - count(distinct skype_id) from Messages"), L"0");
        // The one transaction of the recovered copy goes whole or not at all.
        if (GetParam()) {
            EXPECT_EQ(QueryHistoryValue(fresh, L"select count(*) from Messages"), L"0");
        }

        const SalvageOutcome finished = SalvageDamagedHistory(library.Functions(), Kept(), fresh);
        EXPECT_TRUE(finished.ran);
        EXPECT_EQ(QueryHistoryDb(fresh, kMessageRows), m_readable);
    }
}

// The fresh history's lock is held by another connection (the store's own,
// writing): the salvage waits for it, and a stop ends that wait too.
TEST_P(SalvageStopTest, AStopEndsAWaitForTheFreshHistorysLock) {
    const enginetest::SalvageLibrary library(GetParam());
    const std::wstring fresh = Fresh(0);
    testsupport::CreateHistoryDb(fresh, 18);
    std::atomic<bool> stop{false};
    std::atomic<int> attempts{0};
    SalvageSteps steps;
    steps.stopped = [&stop] { return stop.load(); };
    SalvageOutcome outcome;
    {
        // Its connection is not watched: opened before the watch.
        const testsupport::HistoryDbLock writer(fresh, testsupport::HistoryDbLock::Kind::Reserved);
        const SqliteFileWatch watch([&](SqliteFileWatch::Event event, const std::string& file, int lock) {
            // Asked again after a pause: the salvage is waiting.
            if (event == SqliteFileWatch::Event::Locking && file == "tovralin.db" && lock == SQLITE_LOCK_RESERVED &&
                ++attempts == 2)
                stop = true;
        });
        auto salvage = std::async(std::launch::async,
                                  [&] { return SalvageDamagedHistory(library.Functions(), Kept(), fresh, steps); });
        // Well below the 30 s the salvage waits for a lock otherwise.
        ASSERT_EQ(salvage.wait_for(std::chrono::seconds(10)), std::future_status::ready)
            << "the salvage went on waiting for the lock after the stop";
        outcome = salvage.get();
    }

    EXPECT_TRUE(stop) << "the salvage never waited for the lock";
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(QueryHistoryValue(fresh, L"select count(*) from Messages"), L"0");
}

INSTANTIATE_TEST_SUITE_P(Ways, SalvageStopTest, testing::Bool(), WayName);

// Read table by table, the kept file's readable rows go in with a commit
// per run of rows, not one per row (about 3,000 here), around stretches
// that cannot be read: whole leaves, or one malformed row.
TEST(TableByTableSalvage, CommitsRunsOfReadableRowsAndStepsPastWhatCannotBeRead) {
    struct Case {
        const char* name;
        std::vector<long long> leavesHolding;  // besides the table's first leaf
        long long malformedRow;                // 0: none
    };
    const Case cases[] = {
        {"the first leaf", {}, 0},
        {"and a leaf in the middle", {kMessages / 2}, 0},
        {"and the last leaf", {kMessages}, 0},
        {"and a malformed row", {}, 2222},
        {"and two leaves and a malformed row", {kMessages / 3, kMessages * 2 / 3}, 2222},
    };
    const enginetest::SalvageLibrary library(false);
    for (const Case& damage : cases) {
        SCOPED_TRACE(damage.name);
        const testsupport::TempDir dir;
        const std::wstring kept = dir.File(L"tovralin.damaged.db");
        const std::wstring fresh = dir.File(L"tovralin.db");
        WriteHistory(kept);
        if (damage.malformedRow)
            testsupport::ScribbleMessagesCell(kept, damage.malformedRow, testsupport::CellDamage::NullHeader);
        std::vector<std::pair<long long, long long>> lost = {{1, testsupport::ScribbleFirstMessagesLeaf(kept)}};
        for (const long long rowid : damage.leavesHolding) {
            const testsupport::MessagesLeaf leaf = testsupport::ScribbleMessagesLeafHolding(kept, rowid);
            lost.push_back({leaf.lowest, leaf.highest});
        }
        if (damage.malformedRow) lost.push_back({damage.malformedRow, damage.malformedRow});
        const HistoryRows readable = MessagesBut(lost);
        testsupport::CreateHistoryDb(fresh, 18);

        const MessagesCopyWatch watch;
        const SalvageOutcome outcome = SalvageDamagedHistory(library.Functions(), kept, fresh);

        EXPECT_TRUE(outcome.ran);
        EXPECT_FALSE(outcome.recovered);
        EXPECT_EQ(outcome.messages, static_cast<std::int64_t>(readable.size()));
        // Rows on pages that cannot be read are not counted.
        EXPECT_EQ(outcome.damagedRows, damage.malformedRow ? 1 : 0);
        EXPECT_EQ(QueryHistoryDb(fresh, kMessageRows), readable);
        // One commit a row was some 3,000 here.
        EXPECT_LT(watch.Commits() * 25, static_cast<int>(readable.size()))
            << watch.Commits() << " commits for " << readable.size() << " messages";
    }
}

// Through the store: the store's shutdown comes while the salvage's thread
// is inside its copy of the messages (held there until the stop is asked).
// The salvage ends at once, its note stays in the fresh history, and the
// next open finishes it.
class StoreShutdownDuringSalvageTest : public testing::Test {
protected:
    void SetUp() override {
        CheckSqliteLibrary(enginetest::BinFolder());
        WriteHistory(Database());
        const long long lost = testsupport::ScribbleFirstMessagesLeaf(Database());
        ASSERT_GT(lost, 0);
        m_readable = MessagesBut({{1, lost}});
        SetDbPath(Database());
        seams::SetSalvageStopAskedObserver([release = m_release.Get()] { SetEvent(release); });
    }
    void TearDown() override {
        SetEvent(m_release.Get());
        WaitForSalvageThreads();
        seams::SetSalvageStopAskedObserver({});
        UnLoadNardwell();
    }

    std::wstring Database() const { return m_dir.File(L"tovralin.db"); }

    testsupport::TempDir m_dir;
    testsupport::FakeMessageBoxes m_boxes;
    UniqueHandle m_inside{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle m_release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HistoryRows m_readable;
};

TEST_F(StoreShutdownDuringSalvageTest, EndsTheSalvageAtOnceAndTheNextOpenFinishesIt) {
    std::atomic<bool> heldTooLong{false};
    int readsBeforeTheStop = 0;
    int readsInAll = 0;
    {
        const MessagesCopyWatch watch([&](int read) {
            if (read != 1) return;
            SetEvent(m_inside.Get());
            if (WaitForSingleObject(m_release.Get(), kBoundMs) != WAIT_OBJECT_0) heldTooLong = true;
        });
        LoadNardwell(nullptr);  // its statements meet the damage
        ASSERT_EQ(WaitForSingleObject(m_inside.Get(), kBoundMs), WAIT_OBJECT_0)
            << "the salvage never came to copy the messages";
        readsBeforeTheStop = watch.Reads();

        auto shutdown = std::async(std::launch::async, [] { UnLoadNardwell(); });
        ASSERT_EQ(shutdown.wait_for(std::chrono::milliseconds(kBoundMs)), std::future_status::ready)
            << "the store's shutdown waited for the salvage past the bound";
        shutdown.get();
        readsInAll = watch.Reads();
    }

    EXPECT_FALSE(heldTooLong) << "the stop was never asked while the salvage was held";
    EXPECT_LE(readsInAll - readsBeforeTheStop, kReadsAfterTheStop) << "the copy went on reading after the stop";
    EXPECT_EQ(QueryHistoryValue(Database(), L"select count(*) from pending_salvage"), L"1");
    EXPECT_EQ(QueryHistoryValue(Database(), L"select count(*) from Messages"), L"0");
    const size_t toldBefore = m_boxes.Calls().size();

    LoadNardwell(nullptr);
    WaitForSalvageThreads();

    const auto told = m_boxes.Calls();
    ASSERT_EQ(told.size(), toldBefore + 1);
    EXPECT_NE(told.back().text.find(L"cut short"), std::wstring::npos) << testing::PrintToString(told.back().text);
    EXPECT_NE(told.back().text.find(std::to_wstring(m_readable.size()) + L" messages that could still be read"),
              std::wstring::npos)
        << testing::PrintToString(told.back().text);
    UnLoadNardwell();
    EXPECT_EQ(QueryHistoryDb(Database(), kMessageRows), m_readable);
    EXPECT_EQ(QueryHistoryValue(Database(), L"select count(*) from pending_salvage"), L"0");
}

}  // namespace

// Read table by table, a damaged kept file is taken over row by row around
// what cannot be read. SQLite's seek for a row id follows the divider keys
// of the table's interior pages: a divider key raised out of order makes it
// answer a smaller row id, one lowered (still in order) or two child
// pointers swapped make it pass over rows, each without an error, while a
// plain scan of the table still reads them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "HistoryDb.h"
#include "HistorySalvage.h"
#include "SalvageConnection.h"
#include "SalvageRowByRow.h"
#include "SalvageTableRecord.h"
#include "SqlText.h"
#include "TempDir.h"
#include "Utf8Conversion.h"

namespace {

using testsupport::HistoryRows;

// Enough messages for the Messages table's root to be an interior page of
// some thirty leaves.
constexpr int kMessages = 1500;
// Far beyond what the take-over of this file takes (well under a second).
constexpr auto kBound = std::chrono::seconds(120);

const wchar_t kMessageRows[] = L"select skype_id, body, conv_id, sender_id, skype_timestamp from Messages";

// A history of kMessages messages, the i-th with row id i, as the store's
// writers write them.
void WriteHistory(const std::wstring& path) {
    testsupport::CreateHistoryDb(path, 18);
    std::wstring messages;
    for (int i = 1; i <= kMessages; ++i)
        messages += std::wstring(i > 1 ? L", " : L"") + L"(" + std::to_wstring(1000 + i) + L", 'message " +
                    std::to_wstring(i) + L" of a conversation that goes on for a while', " + (i % 2 ? L"21" : L"22") +
                    L", 11, " + std::to_wstring(1600000000 + i * 60) + L", null)";
    testsupport::ExecuteHistorySql(
        path, L"begin;"
              L"insert into Users (skype_id, displayname, name, isauthorized) values (11, 'Ann', 'ann', 1);"
              L"insert into Conversations (skype_id, identity, displayname, type, date) values (21, 'ann', 'Ann', 1, "
              L"100), (22, 'grp', 'Group', 2, 200);" +
                  testsupport::WrittenMessagesSql(messages) + L"commit;");
}

// Runs `work` (a take-over, which ends soon after `stopped` says true) on a
// thread of its own. One still running after kBound fails the test and is
// stopped (a stop ends a take-over within moments); one that does not end
// even then ends the test program, which cannot go on while the take-over
// uses the test's objects.
template <class Work>
auto WithinTheBound(Work work) {
    std::atomic<bool> stop{false};
    const std::function<bool()> stopped = [&stop] { return stop.load(); };
    auto running = std::async(std::launch::async, [&] { return work(stopped); });
    if (running.wait_for(kBound) == std::future_status::ready) return running.get();
    ADD_FAILURE() << "the take-over had not ended after " << kBound.count() << " s";
    stop = true;
    if (running.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::fprintf(stderr, "The take-over did not end even after a stop: the test program ends here.\n");
        std::fflush(stderr);
        std::_Exit(3);
    }
    return running.get();
}

SalvageOutcome SalvageWithinTheBound(const SqliteFunctions& sqlite, const std::wstring& kept,
                                     const std::wstring& fresh) {
    return WithinTheBound([&](const std::function<bool()>& stopped) {
        SalvageSteps steps;
        steps.stopped = stopped;
        return SalvageDamagedHistory(sqlite, kept, fresh, steps);
    });
}

// The messages, in row id order, a plain scan of the kept file reads: from
// the start until the unreadable leaf, and on from past it to the end.
HistoryRows ScannedMessages(const std::wstring& kept, const testsupport::MessagesLeaf& unreadable) {
    const testsupport::HistoryRowsRead first =
        testsupport::QueryHistoryDbUntilFailure(kept, std::wstring(kMessageRows) + L" order by id");
    EXPECT_TRUE(first.failed) << "the scan from the start read the unreadable leaf";
    HistoryRows scanned = first.rows;
    const HistoryRows after = testsupport::QueryHistoryDb(
        kept, std::wstring(kMessageRows) + L" where id >= " + std::to_wstring(unreadable.highest + 1) + L" order by id");
    scanned.insert(scanned.end(), after.begin(), after.end());
    return scanned;
}

// The messenger ids of the rows of `rows` that `other` lacks (or holds
// otherwise).
std::vector<std::wstring> MissingFrom(const HistoryRows& rows, const HistoryRows& other) {
    const std::set<std::vector<std::wstring>> held(other.begin(), other.end());
    std::vector<std::wstring> missing;
    for (const auto& row : rows)
        if (!held.count(row)) missing.push_back(row.front());
    return missing;
}

enum class Misorder {
    RaisedDivider,    // the divider key in front of the leaf holding `row`, above that leaf's own key
    LoweredDivider,   // the divider key after the leaf holding `row`, to just below `row`
    SwappedChildren,  // the child pointers to the leaves holding `row` and `other`
};

struct MisorderedLayout {
    const char* name;
    Misorder misorder;
    // 0: next to the unreadable leaf (the last row before it, or for a
    // lowered divider five rows before it).
    long long row;
    long long other;
};

// Misorders the kept file's Messages table as `layout` says; returns a row
// that SQLite's seek for its id no longer answers with.
long long MisorderKeys(const std::wstring& kept, const MisorderedLayout& layout,
                       const testsupport::MessagesLeaf& unreadable) {
    switch (layout.misorder) {
        case Misorder::RaisedDivider: {
            const long long row = layout.row ? layout.row : unreadable.lowest - 1;
            // A row of the leaf below its own key: the seek goes down the
            // raised divider to the leaf before, and answers from there.
            return testsupport::MisorderMessagesDivider(kept, row).raisedTo - 2;
        }
        case Misorder::LoweredDivider: {
            const long long row = layout.row ? layout.row : unreadable.lowest - 5;
            testsupport::LowerMessagesDivider(kept, row);
            return row;
        }
        case Misorder::SwappedChildren:
            testsupport::SwapMessagesChildren(kept, layout.row, layout.other);
            return layout.row;
    }
    return 0;
}

// Wherever they lie: on both sides of the unreadable leaf, next to it, and
// where a copy that halves the first 1,024 row ids around it seeks again.
const MisorderedLayout kLayouts[] = {
    {"divider raised just before the unreadable leaf", Misorder::RaisedDivider, 0, 0},
    {"divider raised well before the unreadable leaf", Misorder::RaisedDivider, 500, 0},
    {"divider raised well after the unreadable leaf", Misorder::RaisedDivider, 1050, 0},
    {"divider lowered at a split point", Misorder::LoweredDivider, 513, 0},
    {"divider lowered in front of the unreadable leaf", Misorder::LoweredDivider, 0, 0},
    {"divider lowered well after the unreadable leaf", Misorder::LoweredDivider, 1210, 0},
    {"children swapped before the unreadable leaf", Misorder::SwappedChildren, 200, 700},
    {"children swapped after the unreadable leaf", Misorder::SwappedChildren, 1000, 1400},
};

// WriteHistory's file with one leaf of Messages unreadable and its keys
// misordered as `layout` says; the messages a plain scan of it reads
// (ScannedMessages), none (a failure added) where the fixture did not make
// what it should.
std::optional<HistoryRows> WriteDamagedHistory(const std::wstring& kept, const MisorderedLayout& layout) {
    WriteHistory(kept);
    const testsupport::MessagesLeaf unreadable = testsupport::ScribbleMessagesLeafHolding(kept, kMessages * 3 / 5);
    const std::wstring asked = std::to_wstring(MisorderKeys(kept, layout, unreadable));
    const testsupport::HistoryRowsRead answered = testsupport::QueryHistoryDbUntilFailure(
        kept, L"select id from Messages where id >= " + asked + L" order by id limit 1");
    if (!answered.failed && !answered.rows.empty() && answered.rows.front().front() == asked) {
        ADD_FAILURE() << "the fixture no longer makes SQLite's seek for row " << testing::PrintToString(asked)
                      << " answer another row";
        return std::nullopt;
    }
    const HistoryRows scanned = ScannedMessages(kept, unreadable);
    if (scanned.size() + static_cast<size_t>(unreadable.highest - unreadable.lowest + 1) !=
        static_cast<size_t>(kMessages)) {
        ADD_FAILURE() << "the plain scans read " << scanned.size()
                      << " rows, not every row outside the unreadable leaf";
        return std::nullopt;
    }
    return scanned;
}

// Two leaves of Messages are damaged: one unreadable (a leaf in the middle),
// and the order of the keys SQLite's seeks follow in front of another, in
// each way a scribble on the table's root page can leave them. Wherever the
// second lies, the take-over ends and takes over every message a plain scan
// of the kept file reads, each counted once (those of the unreadable leaf
// are not counted: nothing says how many there were).
TEST(RowByRowSalvage, EndsAndTakesOverWhatAPlainScanReadsWhateverTheOrderOfTheKeys) {
    const enginetest::SalvageLibrary library(false);
    for (const MisorderedLayout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        const testsupport::TempDir dir;
        const std::wstring kept = dir.File(L"tovralin.damaged.db");
        const std::wstring fresh = dir.File(L"tovralin.db");
        const std::optional<HistoryRows> damaged = WriteDamagedHistory(kept, layout);
        if (!damaged) continue;
        const HistoryRows& scanned = *damaged;
        testsupport::CreateHistoryDb(fresh, 18);

        const SalvageOutcome outcome = SalvageWithinTheBound(library.Functions(), kept, fresh);

        EXPECT_TRUE(outcome.ran);
        EXPECT_FALSE(outcome.recovered);
        EXPECT_FALSE(outcome.unfinished);
        EXPECT_FALSE(outcome.writeRefused);
        const HistoryRows taken =
            testsupport::QueryHistoryDb(fresh, std::wstring(kMessageRows) + L" order by skype_id");
        EXPECT_EQ(outcome.messages, static_cast<std::int64_t>(scanned.size()));
        EXPECT_EQ(outcome.damagedRows, 0);
        EXPECT_EQ(MissingFrom(scanned, taken), std::vector<std::wstring>{}) << "read by a scan, not taken over";
        EXPECT_EQ(MissingFrom(taken, scanned), std::vector<std::wstring>{}) << "taken over, not so in the kept file";
    }
}

// The copy reads a scan's row ids a window at a time and goes on from the
// row it read last by a seek, where that seek lands on that row. In windows
// of a few rows it goes on so (or finds it cannot) at many rows of every
// layout, and splits its batches at many places: each row a plain scan
// reads is taken over, and counted, once.
TEST(RowByRowSalvage, TakesOverWhatAPlainScanReadsInWindowsOfAFewRows) {
    const enginetest::SalvageLibrary library(false);
    const std::string table = "Messages";
    for (const MisorderedLayout& layout : kLayouts) {
        for (const std::int64_t window : {3, 16}) {
            SCOPED_TRACE(std::string(layout.name) + ", windows of " + std::to_string(window));
            const testsupport::TempDir dir;
            const std::wstring kept = dir.File(L"tovralin.damaged.db");
            const std::optional<HistoryRows> scanned = WriteDamagedHistory(kept, layout);
            if (!scanned) continue;
            const SalvageConnection db(library.Functions(), Utf16ToUtf8(dir.File(L"taken.db")),
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
            // A commit a window: none waits for the disk.
            ASSERT_EQ(db.Run("pragma synchronous = off; create table taken (skype_id integer primary key)"),
                      SQLITE_OK)
                << db.Error();
            ASSERT_EQ(db.Run(L"attach database " + QuoteSqlText(Utf8ToUtf16(ImmutableFileUri(kept))) + L" as salvaged"),
                      SQLITE_OK)
                << db.Error();
            RowByRowTable rowByRow{
                "salvaged.[Messages] s not indexed",
                [](const std::string& rows) {
                    return std::vector<std::string>{"insert or ignore into taken select s.skype_id from " + rows};
                },
                [&db](const std::string& rows, std::int64_t& taken, std::int64_t& damaged) {
                    std::vector<std::string> count;
                    if (db.Run("select count(*) from " + rows, &count) != SQLITE_OK) return false;
                    taken = ToInt64(count.front());
                    damaged = 0;
                    return true;
                }};
            rowByRow.rowsPerBatch = window;

            const TableCopied done = WithinTheBound([&](const std::function<bool()>& stopped) {
                TableCopyRecord record(db, table, stopped);
                CopyRowByRow(db, rowByRow, record);
                return record.Done();
            });

            EXPECT_FALSE(done.unfinished);
            EXPECT_EQ(done.rows, static_cast<std::int64_t>(scanned->size()));
            EXPECT_EQ(done.damaged, 0);
            std::vector<std::string> ids;
            ASSERT_EQ(db.Run("select skype_id from taken", &ids), SQLITE_OK);
            HistoryRows taken;
            for (const std::string& id : ids) taken.push_back({Utf8ToUtf16(id)});
            HistoryRows read;
            for (const auto& row : *scanned) read.push_back({row.front()});
            EXPECT_EQ(MissingFrom(read, taken), std::vector<std::wstring>{}) << "read by a scan, not taken over";
            EXPECT_EQ(MissingFrom(taken, read), std::vector<std::wstring>{}) << "taken over, not so in the kept file";
        }
    }
}

}  // namespace

// Read table by table, a damaged kept file is taken over row by row around
// what cannot be read. That way asks SQLite for the first row at or after a
// row id, and an interior page whose divider key is out of order makes
// SQLite answer with a smaller one, without an error.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "HistoryDb.h"
#include "HistorySalvage.h"
#include "TempDir.h"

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

// Runs the salvage on a thread of its own. One still running after kBound
// fails the test and is stopped (a stop ends a take-over within moments);
// one that does not end even then ends the test program, which cannot go on
// while the salvage uses the test's objects.
SalvageOutcome SalvageWithinTheBound(const SqliteFunctions& sqlite, const std::wstring& kept,
                                     const std::wstring& fresh) {
    std::atomic<bool> stop{false};
    SalvageSteps steps;
    steps.stopped = [&stop] { return stop.load(); };
    auto salvage = std::async(std::launch::async, [&] { return SalvageDamagedHistory(sqlite, kept, fresh, steps); });
    if (salvage.wait_for(kBound) == std::future_status::ready) return salvage.get();
    ADD_FAILURE() << "the take-over had not ended after " << kBound.count() << " s";
    stop = true;
    if (salvage.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::fprintf(stderr, "The take-over did not end even after a stop: the test program ends here.\n");
        std::fflush(stderr);
        std::_Exit(3);
    }
    return salvage.get();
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

struct MisorderedLayout {
    const char* name;
    // The row whose leaf's divider goes out of order (0: the last row
    // before the unreadable leaf).
    long long misorderedRow;
};

// Two leaves of Messages: one unreadable (a leaf in the middle), and one
// whose divider key in front of it is raised above its own. Wherever the
// second lies, the take-over ends and takes over every message a plain scan
// of the kept file reads, each counted once (those of the unreadable leaf
// are not counted: nothing says how many there were).
TEST(RowByRowSalvage, EndsAndTakesOverWhatAPlainScanReadsWhenADividerKeyIsOutOfOrder) {
    const MisorderedLayout layouts[] = {
        {"just before the unreadable leaf", 0},
        {"well before the unreadable leaf", 500},
        {"well after the unreadable leaf", 1050},
    };
    const enginetest::SalvageLibrary library(false);
    for (const MisorderedLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const testsupport::TempDir dir;
        const std::wstring kept = dir.File(L"tovralin.damaged.db");
        const std::wstring fresh = dir.File(L"tovralin.db");
        WriteHistory(kept);
        const testsupport::MessagesLeaf unreadable = testsupport::ScribbleMessagesLeafHolding(kept, kMessages * 3 / 5);
        const long long misorderedRow = layout.misorderedRow ? layout.misorderedRow : unreadable.lowest - 1;
        const testsupport::MisorderedDivider divider = testsupport::MisorderMessagesDivider(kept, misorderedRow);
        // A row of the leaf below its own key: SQLite's seek for it goes
        // down the raised divider to a leaf before, and answers from there.
        const std::wstring asked = std::to_wstring(divider.raisedTo - 2);
        const std::wstring answered = testsupport::QueryHistoryValue(
            kept, L"select id from Messages where id >= " + asked + L" order by id limit 1");
        ASSERT_LT(std::stoll(answered), std::stoll(asked))
            << "the fixture no longer makes SQLite answer a smaller row id (asked from " << asked << ")";
        const HistoryRows scanned = ScannedMessages(kept, unreadable);
        ASSERT_EQ(scanned.size() + static_cast<size_t>(unreadable.highest - unreadable.lowest + 1),
                  static_cast<size_t>(kMessages))
            << "the plain scans do not read every row outside the unreadable leaf";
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

}  // namespace

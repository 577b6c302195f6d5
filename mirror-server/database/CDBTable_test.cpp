/*
 * Tests the table cache that MakeAccountCache builds over a main.db prepared by MirrorWorld. Each
 * test fills rows and runs SincData once to load the cache. It then changes the database and runs
 * SincData again, comparing what the ChangeLog recorded or what GetRows answers. RecordedPauses
 * and CapturedDebugOutput catch the pauses and debug lines of failed reads, so the retry and
 * busy-wait bounds can be counted. A test that changes rows clears the log after the first
 * synchronisation, so that only the later reports are compared.
 */
#include "CDBTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "AccountCache.h"
#include "BusyPauses.h"
#include "CDBCache2.h"
#include "DbConnection.h"
#include "HistoryDb.h"
#include "MirrorWorld.h"
#include "RecordedPauses.h"
#include "RecordingCallback.h"

using testsupport::CapturedDebugOutput;

namespace {

// In an expected record this marks a VT_EMPTY value: the old value of a row new to the cache, or
// the new value of a row gone from main.db.
const std::string kEmpty = "<empty>";

// main.db with an offline account, two conversations and three contact groups.
void AddCacheRows(MirrorWorld& world) {
    world.AddStandardRows();
    // Status 1 is the value the first synchronisation reports as "i:1", and the starting value the
    // "goes online" case moves away from.
    world.Main().SetColumn("Accounts", 1, "status", std::int64_t{1});
    world.Main().AddContactGroup({.id = 10, .customGroupId = 1, .givenDisplayname = "Friends", .members = "bob carol"});
    world.Main().AddContactGroup({.id = 11, .customGroupId = 2, .givenDisplayname = "Work", .members = "dana"});
    // Only this group gets type 12; groups 10 and 11 answer the type-10 conditions in the GetRows
    // test, so that test can tell the groups apart by type.
    world.Main().AddContactGroup({.id = 12, .type = 12, .customGroupId = 3, .givenDisplayname = "Family", .members = "eve"});
}

// A value that is not text becomes "?", so a column read with the wrong kind shows up in the
// comparison instead of throwing; at() does throw for a column the result lacks.
std::vector<std::wstring> ColumnTexts(const ColumnValues& values, const std::string& column) {
    std::vector<std::wstring> texts;
    for (const auto& value : values.at(column)) texts.push_back(value.vt == VT_BSTR ? value.bstrVal : L"?");
    return texts;
}

}  // namespace

// The first synchronisation finds every row new and reports only the
// watched column registered to notify new rows: the account's status.
TEST(CDBCache2, FirstSynchronisationReportsOnlyTheAccountStatus) {
    MirrorWorld world;
    AddCacheRows(world);
    ChangeLog log;
    auto cache = MakeAccountCache(world.MainDbPathUtf8(), log);

    cache->SincData();
    // The record's fields in order: column, event number, row id, old value, new value, then the
    // row's fresh texts. Here that is row 1 with no old value and status 1.
    EXPECT_EQ(log.Changes(), (std::vector<RecordedChange>{{"status", 7, 1, kEmpty, "i:1", {"1", "1"}}}));
    // The groups and conversations go unreported but are still cached, so later synchronisations
    // compare against them.
    EXPECT_EQ(cache->Table("[main].[ContactGroups]")->RowCount(), 3u);
    EXPECT_EQ(cache->Table("[main].[Conversations]")->RowCount(), 2u);
}

TEST(CDBCache2, ReportsEachKindOfChange) {
    using Change = std::function<void(testsupport::MainDb&)>;
    struct Case {
        const char* name;
        Change change;
        std::vector<RecordedChange> expected;
    };
    // Each case lists every report expected from one change, in order; an empty list means the
    // second synchronisation must report nothing.
    const std::vector<Case> cases = {
        {"nothing changed", [](testsupport::MainDb&) {}, {}},
        {"account goes online", [](testsupport::MainDb& db) { db.SetColumn("Accounts", 1, "status", std::int64_t{7}); },
         {{"status", 7, 1, "i:1", "i:7", {"1", "7"}}}},
        {"new account row", [](testsupport::MainDb& db) { db.AddAccount({.id = 2, .skypename = "second", .status = 8}); },
         {{"status", 7, 2, kEmpty, "i:8", {"2", "8"}}}},
        {"conversation renamed",
         [](testsupport::MainDb& db) { db.SetColumn("Conversations", 2, "displayname", std::string("Crew")); },
         {{"displayname", 37, 2, "s:Team", "s:Crew", {"2", "2", "#kv.owner/$carol;1234abcd", "Crew"}}}},
        {"conversation name to NULL",
         [](testsupport::MainDb& db) { db.SetColumn("Conversations", 1, "displayname", nullptr); },
         {{"displayname", 37, 1, "s:Bob", "s:", {"1", "1", "bob", ""}}}},
        {"a column nobody watches", [](testsupport::MainDb& db) { db.SetColumn("Conversations", 2, "type", std::int64_t{1}); },
         {}},
        {"new conversation, not notified",
         [](testsupport::MainDb& db) { db.AddConversation({.id = 3, .identity = "carol", .displayname = "Carol"}); },
         {}},
        {"group renamed and members changed, reported in column-name order",
         [](testsupport::MainDb& db) {
             // The members are written before the rename, so the expected order cannot come from
             // the order of the writes.
             db.SetColumn("ContactGroups", 11, "members", std::string("dana erin"));
             db.SetColumn("ContactGroups", 11, "given_displayname", std::string("Office"));
         },
         {{"given_displayname", 20, 11, "s:Work", "s:Office", {"11", "10", "Office", "dana erin"}},
          {"members", 18, 11, "s:dana", "s:dana erin", {"11", "10", "Office", "dana erin"}}}},
        {"group deleted",
         [](testsupport::MainDb& db) { db.Execute("delete from ContactGroups where id = 10"); },
         {{"given_displayname", 20, 10, "s:Friends", kEmpty, {}}, {"members", 18, 10, "s:bob carol", kEmpty, {}}}},
        {"two groups deleted, from the highest position down",
         [](testsupport::MainDb& db) { db.Execute("delete from ContactGroups where id in (10, 12)"); },
         {{"given_displayname", 20, 12, "s:Family", kEmpty, {}},
          {"members", 18, 12, "s:eve", kEmpty, {}},
          {"given_displayname", 20, 10, "s:Friends", kEmpty, {}},
          {"members", 18, 10, "s:bob carol", kEmpty, {}}}},
        {"account row gone", [](testsupport::MainDb& db) { db.Execute("delete from Accounts"); },
         {{"status", 7, 1, "i:1", kEmpty, {}}}},
    };
    // Each case builds its own world and cache, so no case sees another's rows or reports.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MirrorWorld world;
        AddCacheRows(world);
        ChangeLog log;
        auto cache = MakeAccountCache(world.MainDbPathUtf8(), log);
        cache->SincData();
        // This drops the first synchronisation's status report, which every case would otherwise
        // begin with.
        log.Clear();

        c.change(world.Main());
        cache->SincData();
        EXPECT_EQ(log.Changes(), c.expected);

        // The third synchronisation proves that the cache took in the new values; if it had not,
        // the same change would be reported again.
        log.Clear();
        cache->SincData();
        EXPECT_TRUE(log.Changes().empty()) << "a second synchronisation without change reports nothing";
    }
}

TEST(CDBCache2, RowsLeftAfterOthersVanishKeepTheirValues) {
    MirrorWorld world;
    AddCacheRows(world);
    // A fourth group puts a surviving row after both deleted positions, so the values of 13 must
    // move down two places, not one.
    world.Main().AddContactGroup({.id = 13, .customGroupId = 4, .givenDisplayname = "Club", .members = "fay"});
    ChangeLog log;
    auto cache = MakeAccountCache(world.MainDbPathUtf8(), log);
    cache->SincData();

    world.Main().Execute("delete from ContactGroups where id in (10, 12)");
    cache->SincData();
    ColumnValues rows;
    // An empty condition list selects every cached row, returned in the order the rows are held.
    ASSERT_TRUE(cache->Table("[main].[ContactGroups]")->GetRows({"id", "given_displayname", "members"}, {}, rows));
    EXPECT_EQ(rows.at("id").size(), 2u);
    EXPECT_EQ(rows.at("id")[0].lVal, 11);
    EXPECT_EQ(rows.at("id")[1].lVal, 13);
    EXPECT_EQ(ColumnTexts(rows, "given_displayname"), (std::vector<std::wstring>{L"Work", L"Club"}));
    EXPECT_EQ(ColumnTexts(rows, "members"), (std::vector<std::wstring>{L"dana", L"fay"}));
}

// A main.db that another program keeps locked is waited for once per
// synchronisation, up to the busy bound: trying each table again, or each
// table for a bound of its own, would only hold the watcher longer.
TEST(CDBCache2, AFailingReadKeepsTheCachedRows) {
    MirrorWorld world;
    AddCacheRows(world);
    ChangeLog log;
    auto cache = MakeAccountCache(world.MainDbPathUtf8(), log);
    cache->SincData();
    log.Clear();

    testsupport::RecordedPauses pauses;
    CapturedDebugOutput output;
    // The deletion is made before the lock, so the locked synchronisation has a change that it
    // cannot see.
    world.Main().Execute("delete from ContactGroups");
    {
        // The lock ends with this block, before the synchronisation further down runs.
        testsupport::HistoryDbLock lock(world.MainDbPath(), testsupport::HistoryDbLock::Kind::Exclusive);
        cache->SincData();
    }
    EXPECT_TRUE(log.Changes().empty());
    // All three groups are still cached although main.db no longer holds them.
    EXPECT_EQ(cache->Table("[main].[ContactGroups]")->RowCount(), 3u);
    const auto lines = output.Lines();
    // Three tables read, each given up at its first failure.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Failed execute SQL in CDBTable::SincData\n"), 3);
    const auto paused = pauses.Pauses();
    // A busy failure is never followed by the per-read pause; the only waiting is the single busy
    // bound counted on the next line.
    EXPECT_EQ(std::count(paused.begin(), paused.end(), CDBTable::kReadPauseMs), 0);
    EXPECT_EQ(pauses.TotalMs(), BusyPauses::kTotalMs);

    // With the lock gone, the deletion is seen: 3 groups times 2 watched columns gives 6 reports.
    cache->SincData();
    EXPECT_EQ(cache->Table("[main].[ContactGroups]")->RowCount(), 0u);
    EXPECT_EQ(log.Changes().size(), 6u);
}

// Any other failed read is tried again after a pause, a bounded number of
// times.
TEST(CDBTable, AReadThatFailsOtherwiseIsTriedAgainAfterAPause) {
    MirrorWorld world;
    testsupport::RecordedPauses pauses;
    CapturedDebugOutput output;
    // The table does not exist, so every read fails the same way and is never busy.
    CDBTable table("[main].[NoSuchTable]");
    table.AddColumn("id", KindInteger);
    DbConnection connection(world.MainDbPathUtf8());
    // SincData is expected to answer true here even though every read failed.
    EXPECT_TRUE(table.SincData(connection));
    const auto lines = output.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Failed execute SQL in CDBTable::SincData\n"),
              CDBTable::kReadAttempts);
    // With n attempts there are n - 1 pauses, one between each pair of attempts and none after the
    // last.
    EXPECT_EQ(pauses.Pauses(), std::vector<unsigned>(CDBTable::kReadAttempts - 1, CDBTable::kReadPauseMs));
    EXPECT_EQ(table.RowCount(), 0u);
}

TEST(CDBCache2, TheMessageTableRunsOnlyWhileMessagesAreSynchronised) {
    MirrorWorld world;
    AddCacheRows(world);
    ChangeLog log;
    auto cache = MakeAccountCache(world.MainDbPathUtf8(), log);

    {
        CapturedDebugOutput output;
        cache->SincData();
        // Before SetSyncMessages, the cache logs its visit to the message table but does not start
        // that table's own synchronisation.
        EXPECT_TRUE(output.Contains(L"BEFORE SINC table [main].[Messages] \n"));
        EXPECT_FALSE(output.Contains(L"Start SINC for CDBTableMessage"));
    }
    cache->SetSyncMessages(true);
    {
        CapturedDebugOutput output;
        cache->SincData();
        EXPECT_TRUE(output.Contains(L"Start SINC for CDBTableMessage"));
    }
    // Even while messages are synchronised, the cache holds no message rows for this main.db.
    EXPECT_EQ(cache->Table(CDBCache2::kMessagesTable)->RowCount(), 0u);
}

TEST(CDBTable, GetRowsAnswersFromTheCachedRows) {
    MirrorWorld world;
    AddCacheRows(world);
    ChangeLog log;
    auto cache = MakeAccountCache(world.MainDbPathUtf8(), log);
    cache->SincData();
    CDBTable& groups = *cache->Table("[main].[ContactGroups]");

    // A stale entry is put in on purpose: the failing call must neither clear it nor add to it.
    ColumnValues rows{{"left over", {}}};
    EXPECT_FALSE(groups.GetRows({"id", "nope"}, {}, rows));
    EXPECT_EQ(rows.size(), 1u) << "a column the table does not have fills nothing";

    // Type 10 matches groups 10 and 11; group 12 has type 12.
    const std::vector<CDBCondition> typeTen{CDBCondition("type", CDBCondition::Equal, winlib::Variant(10L))};
    rows.clear();
    ASSERT_TRUE(groups.GetRows({"given_displayname"}, typeTen, rows));
    EXPECT_EQ(ColumnTexts(rows, "given_displayname"), (std::vector<std::wstring>{L"Friends", L"Work"}));

    // Conditions without a joiner combine as and: type 10 and id above 10 leaves group 11 alone.
    const std::vector<CDBCondition> both{CDBCondition("type", CDBCondition::Equal, winlib::Variant(10L)),
                                         CDBCondition("id", CDBCondition::Greater, winlib::Variant(10L))};
    rows.clear();
    ASSERT_TRUE(groups.GetRows({"given_displayname"}, both, rows));
    EXPECT_EQ(ColumnTexts(rows, "given_displayname"), (std::vector<std::wstring>{L"Work"}));

    // Or on the first condition joins it to the next: id 10 or type 12 gives groups 10 and 12, in
    // row order.
    const std::vector<CDBCondition> either{
        CDBCondition("id", CDBCondition::Equal, winlib::Variant(10L), CDBCondition::Or),
        CDBCondition("type", CDBCondition::Equal, winlib::Variant(12L))};
    rows.clear();
    ASSERT_TRUE(groups.GetRows({"given_displayname"}, either, rows));
    EXPECT_EQ(ColumnTexts(rows, "given_displayname"), (std::vector<std::wstring>{L"Friends", L"Family"}));

    const std::vector<CDBCondition> none{CDBCondition("type", CDBCondition::Equal, winlib::Variant(99L))};
    rows.clear();
    // When no row matches, GetRows answers false but still creates the asked column, left empty.
    EXPECT_FALSE(groups.GetRows({"given_displayname"}, none, rows));
    EXPECT_TRUE(rows.at("given_displayname").empty());
}

/*
 * Checks that each open of the history creates the three message indexes while the schema version
 * and the rows stay unchanged. One case starts at the current schema (18), and the other at
 * version 14, which the open upgrades first. Each case builds a fresh file in a temporary folder,
 * points the store at it, checks the SQLite library and then loads and unloads twice, reading the
 * file after each unload. The fake message boxes record any notice, and none may appear.
 */
#include "SchemaUpgrade.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "HistoryConnection.h"
#include "HistoryDb.h"
#include "Nardwell.h"
#include "SeamFakes.h"
#include "StorePaths.h"
#include "TempDir.h"

namespace {

using testsupport::QueryHistoryValue;

std::wstring IndexColumns(const std::wstring& database, const wchar_t* index) {
    return QueryHistoryValue(database,
                             std::wstring(L"select group_concat(name) from pragma_index_info('") + index + L"')");
}

TEST(MessageIndexes, MadeOnEveryOpenWithoutChangingTheVersion) {
    struct Case {
        unsigned version;  // of the file before the first open
        const char* what;
    };
    const Case cases[] = {{18, "current schema"}, {14, "older schema, upgraded first"}};
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        testsupport::FakeMessageBoxes boxes;
        const std::wstring database = dir.File(L"tovralin.db");
        testsupport::CreateHistoryDb(database, c.version);
        testsupport::ExecuteHistorySql(
            database, L"insert into Messages (conv_id, skype_id, skype_timestamp) values (1, 10, 100), (2, 11, 101)");
        SetDbPath(database);
        CheckSqliteLibrary(enginetest::BinFolder());

        // The second pass finds the indexes already there and checks that the open still succeeds
        // and leaves them as they were.
        for (int open = 1; open <= 2; ++open) {
            LoadNardwellWithConversations(nullptr);
            ASSERT_TRUE(IsHistoryDbOpen()) << c.what;
            UnLoadNardwell();
            EXPECT_EQ(IndexColumns(database, L"messages_conv_skype_id"), L"conv_id,skype_id") << c.what << open;
            EXPECT_EQ(IndexColumns(database, L"messages_conv_timestamp"), L"conv_id,skype_timestamp")
                << c.what << open;
            EXPECT_EQ(IndexColumns(database, L"messages_sender_id"), L"sender_id") << c.what << open;
            // Both cases expect 18: the version-14 file reaches it through the upgrade, and
            // creating the indexes adds no version of its own.
            EXPECT_EQ(QueryHistoryValue(database, L"select max(dbversion) from info"), L"18") << c.what << open;
            EXPECT_EQ(QueryHistoryValue(database, L"select count(*) from Messages"), L"2") << c.what << open;
            // All three index names must be present in sqlite_master after each open.
            EXPECT_EQ(QueryHistoryValue(database, L"select count(*) from sqlite_master where name in ('messages_conv_skype_id', "
                                                  L"'messages_conv_timestamp', 'messages_sender_id')"),
                      L"3")
                << c.what << open;
        }
        EXPECT_TRUE(boxes.Calls().empty()) << c.what;
    }
}

}  // namespace

#include "SchemaUpgrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "EngineTestSupport.h"
#include "HistoryDb.h"
#include "SeamFakes.h"
#include "SqlText.h"
#include "StderrCapture.h"
#include "StoreSeams.h"
#include "TempDir.h"

namespace {

using testsupport::DescribeSchema;
using testsupport::QueryHistoryValue;

const std::wstring kNineIndexes[] = {
    L"chat_id_index",        L"messages_skypetimestamp_index", L"skype_date_index",
    L"IndName",              L"conversations_identity_index",  L"users_name_index",
    L"users_skype_id",       L"messages_skype_id",             L"conversations_skype_id",
};

struct UpgradeCase {
    const char* name;
    std::optional<int> startVersion;  // none: a new, empty file
    bool isDeletedAlready;
    unsigned firstStep;   // first step expected to run; 18 when none
    int finalVersion;
};

class Upgrade : public testing::TestWithParam<UpgradeCase> {};

TEST_P(Upgrade, RunsTheMissingStepsAndEndsWithTheCurrentSchema) {
    const UpgradeCase& c = GetParam();
    testsupport::TempDir dir;
    testsupport::TempDir noPicture;
    const std::wstring database = dir.File(L"tovralin.db");
    if (c.startVersion) testsupport::CreateHistoryDb(database, *c.startVersion, c.isDeletedAlready);
    const std::wstring expected = dir.File(L"expected.db");
    testsupport::CreateHistoryDb(expected, c.finalVersion);

    testsupport::FakeMessageBoxes boxes;
    enginetest::RecordedQueries queries;
    testsupport::StderrCapture errors;
    {
        enginetest::OpenStore store(database);
        UpgradeHistoryDb(noPicture.Path());
    }
    // Reading the version prints no query error, on a new file too (a
    // step may fail, as the one adding a column that is already there).
    EXPECT_TRUE(errors.LinesWith("dbversion").empty()) << errors.Text();

    // Exactly the version read (whether the version table exists, then, when
    // it does, its version) and, when steps are missing, inside one
    // transaction the version read again and each missing step followed by
    // its version update.
    const bool versionTable = c.startVersion.has_value();
    std::vector<std::wstring> versionRead = {
        L"select count(*) from sqlite_master where type = 'table' and name = 'info' collate nocase;"};
    if (versionTable) versionRead.push_back(L"select max(dbversion) from info;");
    std::vector<std::wstring> expectedQueries = versionRead;
    if (c.firstStep < kHistorySchemaVersion) {
        expectedQueries.push_back(L"begin immediate;");
        expectedQueries.insert(expectedQueries.end(), versionRead.begin(), versionRead.end());
    }
    for (unsigned step = c.firstStep; step < kHistorySchemaVersion; ++step) {
        for (const auto& statement : DbUpgradeStatements[step]) expectedQueries.push_back(statement);
        expectedQueries.push_back(L"update info set dbversion = " + FormatDecimal(static_cast<int>(step) + 1) + L";");
    }
    if (c.firstStep < kHistorySchemaVersion) expectedQueries.push_back(L"commit;");
    EXPECT_EQ(queries.Queries(), expectedQueries);

    EXPECT_EQ(QueryHistoryValue(database, L"select group_concat(dbversion) from info"),
              std::to_wstring(c.finalVersion));
    EXPECT_EQ(DescribeSchema(database), DescribeSchema(expected));
    for (const auto& index : kNineIndexes)
        EXPECT_EQ(QueryHistoryValue(database, L"select count(*) from sqlite_master where type = 'index' and name = " +
                                                  QuoteSqlText(index)),
                  L"1")
            << std::string(index.begin(), index.end());
    EXPECT_TRUE(boxes.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Versions, Upgrade,
    testing::Values(UpgradeCase{"NewFile", std::nullopt, false, 0, 18},
                    UpgradeCase{"Version8", 8, false, 8, 18},
                    UpgradeCase{"Version16", 16, false, 16, 18},
                    UpgradeCase{"Version17", 17, false, 17, 18},
                    UpgradeCase{"Version17WithIsDeleted", 17, true, 17, 18},
                    UpgradeCase{"Version18", 18, false, 18, 18},
                    UpgradeCase{"Version25", 25, false, 18, 25}),
    [](const testing::TestParamInfo<UpgradeCase>& info) { return info.param.name; });

// A step that fails while running keeps the version, the next step's update
// passes it, and the failed step is not tried again.
TEST(UpgradeFailedStep, IsSkippedAndNotRetried) {
    testsupport::TempDir dir;
    testsupport::TempDir noPicture;
    const std::wstring database = dir.File(L"tovralin.db");
    testsupport::CreateHistoryDb(database, 11);
    testsupport::ExecuteHistorySql(database,
                                   L"insert into UsersAllowHistory (name, is_allowed) values ('bob', 1), ('bob', 0)");
    enginetest::RecordedQueries queries;
    for (int run = 0; run < 2; ++run) {
        enginetest::OpenStore store(database);
        UpgradeHistoryDb(noPicture.Path());
    }
    const auto updates = queries.StartingWith(L"update info");
    EXPECT_EQ(std::count(updates.begin(), updates.end(), L"update info set dbversion = 12;"), 0);
    EXPECT_EQ(std::count(updates.begin(), updates.end(), L"update info set dbversion = 18;"), 1);
    EXPECT_EQ(QueryHistoryValue(database, L"select dbversion from info"), L"18");
    EXPECT_EQ(QueryHistoryValue(database, L"select count(*) from sqlite_master where name = 'IndName'"), L"0");
    EXPECT_EQ(QueryHistoryValue(database, L"select count(*) from sqlite_master where name = 'users_name_index'"),
              L"1");
}

// The mirror reads and writes the file while the plug-in makes it: another
// connection sees the old schema until the whole new one is there, never a
// history with messages but no conversations' table.
TEST(UpgradeSeenFromAnotherConnection, ShowsNoTableUntilEveryStepRan) {
    testsupport::TempDir dir;
    testsupport::TempDir noPicture;
    const std::wstring database = dir.File(L"tovralin.db");
    std::vector<std::wstring> tablesSeen;
    enginetest::OpenStore store(database);
    seams::SetQueryObserver([&](const std::wstring& query) {
        if (query.rfind(L"create table Conversations(", 0) == 0 || query == L"commit;")
            tablesSeen.push_back(QueryHistoryValue(database, L"select count(*) from sqlite_master where type = 'table'"));
    });
    UpgradeHistoryDb(noPicture.Path());
    seams::SetQueryObserver(nullptr);

    EXPECT_EQ(tablesSeen, (std::vector<std::wstring>{L"0", L"0"}));
    EXPECT_EQ(QueryHistoryValue(database, L"select dbversion from info"), L"18");
}

}  // namespace

/*
 * Checks that a quick and a thorough check of a history file each name the expected problem, put
 * the expected words in the reason, and leave the file's bytes and its existence as they were. A
 * parameterized table builds each kind of file at a temporary path, then runs both checks on it. A
 * separate test holds an exclusive lock on a whole history to see the bounded wait end as "in
 * use".
 */
#include "HistoryFileCheck.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "EngineTestSupport.h"
#include "HistoryConnection.h"
#include "HistoryDb.h"
#include "RecordedPauses.h"
#include "StorePaths.h"
#include "TempDir.h"

namespace {

using testsupport::HistoryDamage;

// One row of the table. The two depths may disagree: a scribbled page passes a quick check, which
// reads only header, schema and version, but a thorough one reads every page and finds it Damaged.
struct CheckCase {
    const char* name;
    // Makes (or leaves missing) the file at the path.
    std::function<void(const std::wstring& path)> make;
    HistoryFileProblem quick;     // what a quick check finds
    HistoryFileProblem thorough;  // what a thorough one finds
    // Matched as a substring of the thorough reason; an empty string means the reason itself must
    // be empty.
    const wchar_t* reasonPart;    // in the reason; empty when usable
};

// Builds a history database and puts two messages in it; every damaged case starts from this same
// file.
void History(const std::wstring& path) {
    testsupport::CreateHistoryDb(path, 18);
    testsupport::ExecuteHistorySql(path, L"insert into Messages (skype_id, body) values (1, 'one'), (2, 'two')");
}

// Returns a maker that first writes a whole history and only then damages it the given way.
std::function<void(const std::wstring&)> Damaged(HistoryDamage damage) {
    return [damage](const std::wstring& path) {
        History(path);
        testsupport::DamageHistoryDb(path, damage);
    };
}

class CheckHistoryFileTable : public testing::TestWithParam<CheckCase> {
protected:
    void SetUp() override { CheckSqliteLibrary(enginetest::BinFolder()); }
    void TearDown() override { CloseHistoryDb(); }
    testsupport::TempDir m_dir;
    testsupport::RecordedPauses m_pauses;
};

TEST_P(CheckHistoryFileTable, SaysWhetherTheStoreCanUseTheFile) {
    const CheckCase& c = GetParam();
    const std::wstring path = m_dir.File(L"tovralin.db");
    if (c.make) c.make(path);
    // Taken before either check, so the comparison at the end catches any byte either one wrote.
    const std::string before = testsupport::ReadFileBytes(path);

    const HistoryFileVerdict quick = CheckHistoryFileWithStoreLibrary(path, HistoryCheckDepth::Quick);
    const HistoryFileVerdict thorough = CheckHistoryFileWithStoreLibrary(path, HistoryCheckDepth::Thorough);

    EXPECT_EQ(quick.problem, c.quick) << testing::PrintToString(quick.reason);
    EXPECT_EQ(thorough.problem, c.thorough) << testing::PrintToString(thorough.reason);
    EXPECT_EQ(thorough.Usable(), c.thorough == HistoryFileProblem::None);
    if (*c.reasonPart) {
        EXPECT_NE(thorough.reason.find(c.reasonPart), std::wstring::npos) << testing::PrintToString(thorough.reason);
    } else {
        EXPECT_TRUE(thorough.reason.empty()) << testing::PrintToString(thorough.reason);
    }
    // A check writes nothing, and makes no file where there was none.
    EXPECT_EQ(testsupport::ReadFileBytes(path), before);
    // The Missing case has no maker, so the file must still not exist after both checks ran on it.
    EXPECT_EQ(testsupport::FileExists(path), static_cast<bool>(c.make));
}

using P = HistoryFileProblem;
INSTANTIATE_TEST_SUITE_P(
    Files, CheckHistoryFileTable,
    testing::Values(
        CheckCase{"Whole", History, P::None, P::None, L""},
        CheckCase{"Missing", nullptr, P::None, P::None, L""},
        CheckCase{"Empty", [](const std::wstring& path) { testsupport::WriteFileBytes(path, ""); }, P::None,
                  P::None, L""},
        CheckCase{"Text", Damaged(HistoryDamage::Text), P::NotDatabase, P::NotDatabase, L"not a database file"},
        CheckCase{"Truncated", Damaged(HistoryDamage::Truncated), P::Truncated, P::Truncated,
                  L"part of it is missing"},
        CheckCase{"ScribbledPage", Damaged(HistoryDamage::ScribbledPage), P::None, P::Damaged, L"content is corrupt"},
        CheckCase{"OtherDatabase",
                  [](const std::wstring& path) { testsupport::ExecuteHistorySql(path, L"create table notes(x)"); },
                  P::NotHistory, P::NotHistory, L"no Kelvarin history"},
        CheckCase{"Newer",
                  [](const std::wstring& path) {
                      History(path);
                      // The reason must carry this stored number, so the check has to read the
                      // version and not just compare it.
                      testsupport::ExecuteHistorySql(path, L"update info set dbversion = 25");
                  },
                  P::Newer, P::Newer, L"a newer Kelvarin made it (history version 25)"},
        CheckCase{"Folder", [](const std::wstring& path) { CreateDirectoryW(path.c_str(), nullptr); },
                  P::Unreadable, P::Unreadable, L"a folder"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

TEST(CheckHistoryFile, ALockHeldLongerThanTheBoundSaysInUse) {
    CheckSqliteLibrary(enginetest::BinFolder());
    testsupport::TempDir dir;
    testsupport::RecordedPauses pauses;
    const std::wstring path = dir.File(L"tovralin.db");
    History(path);
    {
        // While the exclusive lock is held, the check waits out its default retries and then
        // reports InUse. Once the block ends and the lock goes, the same file checks as usable.
        testsupport::HistoryDbLock lock(path, testsupport::HistoryDbLock::Kind::Exclusive);
        const HistoryFileVerdict verdict = CheckHistoryFileWithStoreLibrary(path, HistoryCheckDepth::Quick);
        EXPECT_EQ(verdict.problem, HistoryFileProblem::InUse) << testing::PrintToString(verdict.reason);
        EXPECT_NE(verdict.reason.find(L"another program"), std::wstring::npos);
        EXPECT_FALSE(pauses.Pauses().empty()) << "the lock was waited for";
    }
    EXPECT_TRUE(CheckHistoryFileWithStoreLibrary(path, HistoryCheckDepth::Quick).Usable());
    CloseHistoryDb();
}

}  // namespace

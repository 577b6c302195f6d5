// The process may end (a kill, a power cut) anywhere in the set-aside of a
// damaged history or its take-over: the next start takes every message that
// can still be read in the kept file over into the fresh history, once.
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "HistoryConnection.h"
#include "HistoryDb.h"
#include "HistorySetAside.h"
#include "Nardwell.h"
#include "SalvageThread.h"
#include "SeamFakes.h"
#include "SetAsideRecord.h"
#include "StorePaths.h"
#include "StoreSeams.h"
#include "TempDir.h"
#include "UniqueHandle.h"

namespace {

using testsupport::HistoryRows;
using testsupport::QueryHistoryDb;
using testsupport::QueryHistoryValue;

constexpr DWORD kBoundMs = 20000;
const wchar_t kMessageRows[] = L"select skype_id, body from Messages order by skype_id";

// Thrown where the process would end.
struct ProcessEnded {};

// Where the first run ends.
enum class EndsAt { SetAsideStep, TakeOver, Nowhere };

// What the next start tells.
enum class Told {
    SetAsideAgain,  // the file had not moved: it is found damaged and set aside again
    CutShort,       // the take-over cut short is finished
    Nothing,        // the take-over had gone in
};

struct EndCase {
    const char* name;
    EndsAt endsAt;
    seams::SetAsideStep step;  // for EndsAt::SetAsideStep
    Told told;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

// A history of three messages with their user and conversation, cut to half
// its length: the three stay readable in the kept file.
class SetAsideEndTest : public testing::TestWithParam<EndCase> {
protected:
    void SetUp() override {
        CheckSqliteLibrary(enginetest::BinFolder());
        enginetest::CreateThreeMessageHistory(Database());
        testsupport::DamageHistoryDb(Database(), testsupport::HistoryDamage::Truncated);
        m_damaged = testsupport::ReadFileBytes(Database());
        SetDbPath(Database());
    }
    void TearDown() override {
        seams::SetSetAsideStepObserver({});
        seams::SetSalvageRecoveredObserver({});
        seams::SetSalvageStopAskedObserver({});
        WaitForSalvageThreads();
        UnLoadNardwell();
    }

    std::wstring Database() const { return m_dir.File(L"tovralin.db"); }
    std::wstring Kept() const { return m_dir.File(L"tovralin.damaged.db"); }
    std::wstring Record() const { return set_aside_record::PathFor(Kept()); }

    // The store's start, ended at `step` of the set-aside: what the disk
    // holds then is checked, and the process ends (nothing more is written;
    // the connection closes with it).
    void StartEndingAt(seams::SetAsideStep step) {
        bool reached = false;
        seams::SetSetAsideStepObserver([&](seams::SetAsideStep now) {
            if (now != step) return;
            reached = true;
            const bool moved = step != seams::SetAsideStep::Recorded;
            EXPECT_TRUE(testsupport::FileExists(Record())) << "the kept name is not written down before the note";
            EXPECT_EQ(testsupport::FileExists(Kept()), moved);
            EXPECT_EQ(testsupport::FileExists(Database()), !moved || step != seams::SetAsideStep::Moved);
            throw ProcessEnded{};
        });
        EXPECT_THROW(LoadNardwell(nullptr), ProcessEnded);
        seams::SetSetAsideStepObserver({});
        ASSERT_TRUE(reached);
        UnLoadNardwell();
    }

    // The store's start, ended while the salvage's thread is in the
    // take-over (held there until the end comes).
    void StartEndingInTheTakeOver() {
        const UniqueHandle inside(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        const UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        seams::SetSalvageStopAskedObserver([&release] { SetEvent(release.Get()); });
        seams::SetSalvageRecoveredObserver([&](const std::wstring&) {
            SetEvent(inside.Get());
            WaitForSingleObject(release.Get(), kBoundMs);
        });
        LoadNardwell(nullptr);
        ASSERT_EQ(WaitForSingleObject(inside.Get(), kBoundMs), WAIT_OBJECT_0) << "the take-over never began";
        UnLoadNardwell();
        seams::SetSalvageRecoveredObserver({});
        seams::SetSalvageStopAskedObserver({});
        ASSERT_EQ(QueryHistoryValue(Database(), L"select count(*) from Messages"), L"0")
            << "the take-over went in before the end";
    }

    void StartAndWait() {
        LoadNardwell(nullptr);
        WaitForSalvageThreads();
    }

    testsupport::TempDir m_dir;
    testsupport::FakeMessageBoxes m_boxes;
    std::string m_damaged;
};

TEST_P(SetAsideEndTest, TheNextStartTakesEveryReadableMessageOverOnce) {
    const EndCase& c = GetParam();
    if (c.endsAt == EndsAt::SetAsideStep) StartEndingAt(c.step);
    if (c.endsAt == EndsAt::TakeOver) StartEndingInTheTakeOver();
    if (c.endsAt == EndsAt::Nowhere) {
        StartAndWait();
        UnLoadNardwell();
    }
    if (HasFatalFailure()) return;
    const size_t toldBefore = m_boxes.Calls().size();

    StartAndWait();

    const auto boxes = m_boxes.Calls();
    const std::vector<testsupport::FakeMessageBoxes::Shown> told(boxes.begin() + toldBefore, boxes.end());
    const std::wstring tookOver = L"3 messages that could still be read in it were taken over";
    switch (c.told) {
        case Told::SetAsideAgain:
            ASSERT_EQ(told.size(), 2u);
            EXPECT_NE(told[0].text.find(L"It is kept unchanged as " + Kept() + L"."), std::wstring::npos)
                << testing::PrintToString(told[0].text);
            EXPECT_NE(told[1].text.find(tookOver), std::wstring::npos) << testing::PrintToString(told[1].text);
            break;
        case Told::CutShort:
            ASSERT_EQ(told.size(), 1u) << "a take-over cut short is not told";
            EXPECT_NE(told[0].text.find(L"kept as " + Kept() + L" was cut short when Kelvarin last ended"),
                      std::wstring::npos)
                << testing::PrintToString(told[0].text);
            EXPECT_NE(told[0].text.find(tookOver), std::wstring::npos) << testing::PrintToString(told[0].text);
            break;
        case Told::Nothing:
            EXPECT_TRUE(told.empty()) << testing::PrintToString(told[0].text);
            break;
    }
    UnLoadNardwell();
    const HistoryRows readable = {{L"1", L"a"}, {L"2", L"b"}, {L"3", L"c"}};
    EXPECT_EQ(QueryHistoryDb(Database(), kMessageRows), readable);
    EXPECT_EQ(testsupport::ReadFileBytes(Kept()), m_damaged);
    EXPECT_FALSE(testsupport::FileExists(m_dir.File(L"tovralin.damaged-2.db")));
    EXPECT_FALSE(testsupport::FileExists(Record())) << "the record outlives the take-over";

    // Gone in: later starts take nothing over again, so a message deleted
    // since stays deleted.
    const size_t toldAfter = m_boxes.Calls().size();
    testsupport::ExecuteHistorySql(Database(), L"delete from Messages where skype_id = 1");
    for (int start = 0; start < 2; ++start) {
        StartAndWait();
        UnLoadNardwell();
    }
    EXPECT_EQ(m_boxes.Calls().size(), toldAfter) << testing::PrintToString(m_boxes.Calls().back().text);
    EXPECT_EQ(QueryHistoryDb(Database(), kMessageRows), HistoryRows(readable.begin() + 1, readable.end()))
        << "taken over again";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SetAsideEndTest,
    testing::Values(
        EndCase{"BeforeTheMove", EndsAt::SetAsideStep, seams::SetAsideStep::Recorded, Told::SetAsideAgain},
        EndCase{"AfterTheMove", EndsAt::SetAsideStep, seams::SetAsideStep::Moved, Told::CutShort},
        EndCase{"WithTheFreshHistoryEmpty", EndsAt::SetAsideStep, seams::SetAsideStep::FreshOpened, Told::CutShort},
        EndCase{"WithTheFreshHistorysTablesMade", EndsAt::SetAsideStep, seams::SetAsideStep::FreshMade,
                Told::CutShort},
        EndCase{"WithTheTakeOverNoted", EndsAt::SetAsideStep, seams::SetAsideStep::Noted, Told::CutShort},
        EndCase{"DuringTheTakeOver", EndsAt::TakeOver, seams::SetAsideStep::Noted, Told::CutShort},
        EndCase{"Nowhere", EndsAt::Nowhere, seams::SetAsideStep::Noted, Told::Nothing}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// A kept file without a record beside the history is one an older Kelvarin
// set aside, whose take-over cannot be told finished or not: taken over
// again it would bring back what the user deleted since, so it is left as
// it is.
TEST(SetAsideEnd, AKeptFileWithoutARecordIsNotTakenOverAgain) {
    CheckSqliteLibrary(enginetest::BinFolder());
    testsupport::FakeMessageBoxes boxes;
    testsupport::TempDir dir;
    const std::wstring path = dir.File(L"tovralin.db");
    const std::wstring kept = dir.File(L"tovralin.damaged.db");
    testsupport::CreateHistoryDb(path, 18);
    testsupport::CreateHistoryDb(kept, 18);
    testsupport::ExecuteHistorySql(kept, testsupport::WrittenMessagesSql(L"(9, 'deleted since', 21, 11, 1600000009, "
                                                                          L"null)"));
    SetDbPath(path);

    LoadNardwell(nullptr);
    WaitForSalvageThreads();
    UnLoadNardwell();

    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(QueryHistoryValue(path, L"select count(*) from Messages"), L"0");
}

}  // namespace

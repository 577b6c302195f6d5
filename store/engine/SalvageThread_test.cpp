#include "SalvageThread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <future>
#include <string>
#include <thread>

#include "EngineTestSupport.h"
#include "HistoryConnection.h"
#include "HistoryDb.h"
#include "HistorySalvageHold.h"
#include "HistorySetAside.h"
#include "HistoryNotices.h"
#include "Nardwell.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SeamFakes.h"
#include "StorePaths.h"
#include "StoreSeams.h"
#include "TempDir.h"
#include "UniqueHandle.h"

namespace {

using testsupport::QueryHistoryValue;

constexpr DWORD kBoundMs = 20000;
constexpr int kMessages = 300;

bool Signalled(const UniqueHandle& event, DWORD ms = kBoundMs) {
    return WaitForSingleObject(event.Get(), ms) == WAIT_OBJECT_0;
}

UniqueHandle ManualEvent() { return UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

// A history of a few pages of messages whose first leaf is scribbled over,
// so a read of every message meets the damage; the salvage is held by the
// seam right after its recovery until the test lets it go.
class HeldSalvageTest : public testing::Test {
protected:
    void SetUp() override {
        CheckSqliteLibrary(enginetest::BinFolder());
        testsupport::CreateHistoryDb(Database(), 18);
        // Each message with its user and conversation, as the writers leave them.
        std::wstring messages;
        for (int i = 1; i <= kMessages; ++i)
            messages += std::wstring(i > 1 ? L", " : L"") + L"(" + std::to_wstring(1000 + i) + L", 'message " +
                        std::to_wstring(i) + L" of a conversation that goes on for a while', 21, 11, " +
                        std::to_wstring(1600000000 + i) + L", null)";
        testsupport::ExecuteHistorySql(Database(), L"begin; insert into Users (skype_id, name) values (11, 'ann');"
                                                   L"insert into Conversations (skype_id, identity, date) values (21, "
                                                   L"'ann', 0);" +
                                                       testsupport::WrittenMessagesSql(messages) + L"commit;");
        const long long lost = testsupport::ScribbleFirstMessagesLeaf(Database());
        ASSERT_GT(lost, 0);
        ASSERT_LT(lost, kMessages);
        m_readable = kMessages - lost;
        SetDbPath(Database());
        seams::SetSalvageRecoveredObserver([recovered = m_recovered.Get(), release = m_release.Get(),
                                            timedOut = &m_heldTooLong](const std::wstring&) {
            SetEvent(recovered);
            if (WaitForSingleObject(release, kBoundMs) != WAIT_OBJECT_0) *timedOut = true;
        });
    }
    void TearDown() override {
        LetGo();
        WaitForSalvageThreads();
        seams::SetSalvageRecoveredObserver({});
        UnLoadNardwell();
        EXPECT_FALSE(m_heldTooLong) << "the salvage was held past the bound: nobody let it go";
    }

    std::wstring Database() const { return m_dir.File(L"tovralin.db"); }
    std::wstring Kept() const { return m_dir.File(L"tovralin.damaged.db"); }
    bool HeldAfterRecovery() { return Signalled(m_recovered); }
    void LetGo() { SetEvent(m_release.Get()); }

    // A salvage cut short was finished at an open that told `said`.
    void ExpectFinishedAfterBeingCutShort(const std::wstring& said) const {
        EXPECT_NE(said.find(L"cut short"), std::wstring::npos) << testing::PrintToString(said);
        EXPECT_NE(said.find(std::to_wstring(m_readable) + L" messages that could still be read"), std::wstring::npos)
            << testing::PrintToString(said);
        EXPECT_EQ(QueryHistoryValue(Database(), L"select count(*) from Messages"), std::to_wstring(m_readable));
    }

    // What a window's statement does: reads every message of the open store.
    static void ReadEveryMessage() {
        std::wstring bodies;
        RunQuery(L"select group_concat(body) from Messages", RowToText, &bodies);
    }

    testsupport::TempDir m_dir;
    testsupport::FakeMessageBoxes m_boxes;
    UniqueHandle m_recovered = ManualEvent();
    UniqueHandle m_release = ManualEvent();
    bool m_heldTooLong = false;
    long long m_readable = 0;
};

// The mirror's copy that comes while the salvage runs waits for it, as the
// mirror's watcher does: it lands after the salvage's commit, on top of the
// taken-over messages, and the mirror is asked to refill once it may.
TEST_F(HeldSalvageTest, AMirrorCopyDuringTheSalvageLandsAfterItsCommit) {
    OpenHistoryDb(Database(), enginetest::BinFolder());
    auto reader = std::async(std::launch::async, &HeldSalvageTest::ReadEveryMessage);
    ASSERT_TRUE(HeldAfterRecovery()) << "the damage met by a read started no salvage";

    const UniqueHandle waiting = ManualEvent();
    const UniqueHandle written = ManualEvent();
    // The mirror's way: its watcher waits while a salvage holds the history,
    // then it writes through a connection of its own.
    std::thread mirror([&] {
        if (const UniqueHandle hold = history_salvage_hold::Open();
            hold && WaitForSingleObject(hold.Get(), 0) == WAIT_TIMEOUT) {
            SetEvent(waiting.Get());
            WaitForSingleObject(hold.Get(), kBoundMs);
        }
        testsupport::ExecuteHistorySql(Database(), L"insert into Messages (skype_id, body) select 5000, "
                                                   L"'mirrored onto ' || count(*) from Messages");
        SetEvent(written.Get());
    });
    const HANDLE either[] = {waiting.Get(), written.Get()};
    const DWORD first = WaitForMultipleObjects(2, either, FALSE, kBoundMs);
    EXPECT_EQ(first, WAIT_OBJECT_0) << "the mirror's copy was not held back while the salvage ran";
    EXPECT_EQ(QueryHistoryValue(Database(), L"select count(*) from Messages where skype_id = 5000"), L"0");

    LetGo();
    const bool landed = Signalled(written);
    mirror.join();
    reader.get();
    WaitForSalvageThreads();
    ASSERT_TRUE(landed) << "the mirror's copy never landed";
    EXPECT_EQ(QueryHistoryValue(Database(), L"select body from Messages where skype_id = 5000"),
              L"mirrored onto " + std::to_wstring(m_readable));
    EXPECT_FALSE(history_salvage_hold::Held()) << "the mirror is still held after the salvage";
}

// The thread that met the damage goes on at once: a window on it answers
// while the salvage is held.
TEST_F(HeldSalvageTest, TheWindowsThreadAnswersWhileTheSalvageRuns) {
    OpenHistoryDb(Database(), enginetest::BinFolder());
    std::promise<HWND> made;
    std::thread windowThread([&made] {
        HWND window = CreateWindowExW(0, L"STATIC", L"history", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr,
                                      nullptr);
        made.set_value(window);
        ReadEveryMessage();
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        DestroyWindow(window);
    });
    const HWND window = made.get_future().get();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(HeldAfterRecovery()) << "the damage met by the window's read started no salvage";

    DWORD_PTR answer = 0;
    const LRESULT answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
    EXPECT_NE(answered, 0) << "the window's thread did not answer while the salvage was held";
    EXPECT_TRUE(history_salvage_hold::Held()) << "the mirror is not held while the salvage runs";
    // Told at once that the file was kept, before the salvage ended.
    const auto told = m_boxes.Calls();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].text.find(L"It is kept unchanged as " + Kept() + L"."), std::wstring::npos)
        << testing::PrintToString(told[0].text);

    LetGo();
    WaitForSalvageThreads();
    PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 0, 0);
    windowThread.join();
    ASSERT_EQ(m_boxes.Calls().size(), 2u);
    EXPECT_NE(m_boxes.Calls()[1].text.find(std::to_wstring(m_readable) + L" messages that could still be read"),
              std::wstring::npos)
        << testing::PrintToString(m_boxes.Calls()[1].text);
}

// The process ends while the salvage is held: what is left on disk then is
// the kept file and the fresh history with its note. The next open finishes
// the salvage and says so; a note whose kept file is gone is told and
// dropped.
class CutShortSalvageTest : public HeldSalvageTest, public testing::WithParamInterface<bool> {};

TEST_P(CutShortSalvageTest, IsFinishedAtTheNextOpen) {
    const bool keptFileGone = GetParam();
    const std::wstring snapshot = m_dir.File(L"ended-while-held.db");
    LoadNardwell(nullptr);  // its statements meet the damage
    ASSERT_TRUE(HeldAfterRecovery()) << "the damage met by the open started no salvage";
    // The files as a process that ended here leaves them.
    testsupport::WriteFileBytes(snapshot, testsupport::ReadFileBytes(Database()));
    LetGo();
    WaitForSalvageThreads();
    UnLoadNardwell();
    ASSERT_TRUE(MoveFileExW(snapshot.c_str(), Database().c_str(), MOVEFILE_REPLACE_EXISTING));
    ASSERT_EQ(QueryHistoryValue(Database(), L"select count(*) from Messages"), L"0");
    ASSERT_EQ(QueryHistoryValue(Database(), L"select count(*) from salvage_guards_pending"), L"1")
        << "the cut-short salvage left the mirror free to copy before the exclusions";
    if (keptFileGone) {
        ASSERT_TRUE(MoveFileW(Kept().c_str(), m_dir.File(L"moved-away.db").c_str()));
    }
    const size_t toldBefore = m_boxes.Calls().size();
    seams::SetSalvageRecoveredObserver({});

    LoadNardwell(nullptr);
    WaitForSalvageThreads();

    const auto told = m_boxes.Calls();
    ASSERT_EQ(told.size(), toldBefore + 1);
    const std::wstring& said = told.back().text;
    EXPECT_NE(said.find(Kept()), std::wstring::npos) << testing::PrintToString(said);
    if (keptFileGone) {
        EXPECT_NE(said.find(L"no longer there"), std::wstring::npos) << testing::PrintToString(said);
        EXPECT_EQ(QueryHistoryValue(Database(), L"select count(*) from Messages"), L"0");
    } else {
        ExpectFinishedAfterBeingCutShort(said);
    }
    UnLoadNardwell();
    EXPECT_EQ(QueryHistoryValue(Database(), L"select count(*) from pending_salvage"), L"0");
    EXPECT_EQ(QueryHistoryValue(Database(), L"select count(*) from salvage_guards_pending"), L"0")
        << "the mirror stays held";
    // The next open has nothing more to do.
    LoadNardwell(nullptr);
    WaitForSalvageThreads();
    EXPECT_EQ(m_boxes.Calls().size(), toldBefore + 1);
}

// The same with a real end: a process of its own meets the damage, puts the
// fresh history in place and is ended by force while its salvage runs.
constexpr wchar_t kChildFolder[] = L"KELVARIN_SALVAGE_CHILD_FOLDER";
constexpr wchar_t kChildHeldEvent[] = L"KELVARIN_SALVAGE_CHILD_HELD";

std::wstring Variable(const wchar_t* name) {
    wchar_t value[MAX_PATH + 1] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH + 1);
    return length > 0 && length <= MAX_PATH ? std::wstring(value, length) : std::wstring();
}

// Sets a variable for this process and the programs it starts while it lives.
class ChildVariable {
public:
    ChildVariable(const wchar_t* name, const std::wstring& value) : m_name(name) {
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ChildVariable() { SetEnvironmentVariableW(m_name, nullptr); }
    ChildVariable(const ChildVariable&) = delete;
    ChildVariable& operator=(const ChildVariable&) = delete;

private:
    const wchar_t* m_name;
};

// Runs only as the child the test below starts: opens the store on the
// damaged history of its folder and says so once the salvage has recovered
// the kept file, then waits there to be ended.
TEST(SalvageChild, HoldsItsSalvageUntilEnded) {
    const std::wstring folder = Variable(kChildFolder);
    if (folder.empty()) GTEST_SKIP() << "started only by the test of a salvage cut short";
    const UniqueHandle held(OpenEventW(EVENT_MODIFY_STATE, FALSE, Variable(kChildHeldEvent).c_str()));
    ASSERT_TRUE(held);
    SetHistoryNoticeSink([](const HistoryNotice&) {});
    seams::SetSalvageRecoveredObserver([&held](const std::wstring&) {
        SetEvent(held.Get());
        Sleep(kBoundMs);  // ended long before
    });
    CheckSqliteLibrary(enginetest::BinFolder());
    SetDbPath(folder + L"tovralin.db");
    LoadNardwell(nullptr);
    WaitForSalvageThreads();
    ADD_FAILURE() << "the child was not ended while its salvage was held";
}

TEST_F(HeldSalvageTest, ASalvageWhoseProcessWasEndedIsFinishedAtTheNextOpen) {
    seams::SetSalvageRecoveredObserver({});
    const std::wstring eventName = L"Local\\KelvarinSalvageChildHeld-" + std::to_wstring(GetCurrentProcessId());
    const UniqueHandle held(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    ASSERT_TRUE(held);
    wchar_t program[MAX_PATH + 1] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH + 1), 0u);
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\" --gtest_filter=SalvageChild.*";
    PROCESS_INFORMATION child{};
    {
        const ChildVariable folder(kChildFolder, m_dir.File(L""));
        const ChildVariable event(kChildHeldEvent, eventName);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        ASSERT_TRUE(CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &child));
    }
    const UniqueHandle process(child.hProcess);
    const UniqueHandle thread(child.hThread);
    const HANDLE waits[] = {held.Get(), process.Get()};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kBoundMs);
    if (woke != WAIT_OBJECT_0) TerminateProcess(process.Get(), 1);
    ASSERT_EQ(woke, WAIT_OBJECT_0) << (woke == WAIT_OBJECT_0 + 1 ? "the child ended before its salvage was held"
                                                                  : "the child's salvage was not held in time");
    ASSERT_TRUE(TerminateProcess(process.Get(), 9));
    ASSERT_EQ(WaitForSingleObject(process.Get(), kBoundMs), WAIT_OBJECT_0) << "the child did not end";
    ASSERT_TRUE(testsupport::FileExists(Kept())) << "the child kept no damaged file";
    ASSERT_EQ(QueryHistoryValue(Database(), L"select count(*) from pending_salvage"), L"1");
    ASSERT_EQ(QueryHistoryValue(Database(), L"select count(*) from Messages"), L"0");

    LoadNardwell(nullptr);
    WaitForSalvageThreads();

    const auto told = m_boxes.Calls();
    ASSERT_EQ(told.size(), 1u);
    const std::wstring& said = told.back().text;
    ExpectFinishedAfterBeingCutShort(said);
    UnLoadNardwell();
    EXPECT_EQ(QueryHistoryValue(Database(), L"select count(*) from pending_salvage"), L"0");
}

INSTANTIATE_TEST_SUITE_P(KeptFiles, CutShortSalvageTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Gone") : std::string("StillThere");
                         });

}  // namespace

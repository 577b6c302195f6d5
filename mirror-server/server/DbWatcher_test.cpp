#include "DbWatcher.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "AccountFolder.h"
#include "EventDispids.h"
#include "EventRecorder.h"
#include "FailingWrites.h"
#include "HistoryDamageSignal.h"
#include "HistoryDb.h"
#include "HistoryRefillSignal.h"
#include "HistorySalvageHold.h"
#include "RecordedPauses.h"
#include "SeamFakes.h"
#include "Skype.h"
#include "StopSyncEvent.h"
#include "TestThreads.h"

using namespace servertest;

namespace {

// Records of one change each, as the system lays them out.
std::vector<DWORD> Records(std::initializer_list<std::wstring> names) {
    std::vector<BYTE> bytes;
    for (auto it = names.begin(); it != names.end(); ++it) {
        const size_t start = bytes.size();
        const size_t size = (offsetof(FILE_NOTIFY_INFORMATION, FileName) + it->size() * sizeof(wchar_t) + 3) & ~size_t{3};
        bytes.resize(start + size);
        auto* record = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(bytes.data() + start);
        record->Action = FILE_ACTION_MODIFIED;
        record->FileNameLength = static_cast<DWORD>(it->size() * sizeof(wchar_t));
        memcpy(record->FileName, it->data(), record->FileNameLength);
        record->NextEntryOffset = std::next(it) == names.end() ? 0 : static_cast<DWORD>(size);
    }
    std::vector<DWORD> aligned((bytes.size() + 3) / 4);
    memcpy(aligned.data(), bytes.data(), bytes.size());
    return aligned;
}

TEST(ChangeRecordsTest, OnlyMainDbItselfCounts) {
    struct Case {
        std::initializer_list<std::wstring> names;
        bool expected;
    };
    const Case cases[] = {
        {{L"main.db"}, true},
        {{L"main.db-journal"}, false},
        {{L"Main.db"}, false},
        {{L"main.d"}, false},
        {{L"main.db-journal", L"other.txt", L"main.db"}, true},
    };
    for (const Case& c : cases) {
        const auto records = Records(c.names);
        EXPECT_EQ(RecordsNameMainDb(records.data(), static_cast<DWORD>(records.size() * 4)), c.expected)
            << c.names.begin()->c_str();
    }
}

// An overflowed read has lost its records and counts as a change of main.db.
TEST(ChangeRecordsTest, AnOverflowedReadCountsAsAChangeOfMainDb) {
    const auto mainDb = Records({L"main.db"});
    const auto journal = Records({L"main.db-journal"});
    struct Case {
        bool completed;
        DWORD error;
        const std::vector<DWORD>* records;
        DWORD bytes;
        ReadOutcome expected;
    };
    const Case cases[] = {
        {true, 0, &mainDb, static_cast<DWORD>(mainDb.size() * 4), ReadOutcome::MainDbChanged},
        {true, 0, &journal, static_cast<DWORD>(journal.size() * 4), ReadOutcome::OtherChange},
        {true, 0, &journal, 0, ReadOutcome::MainDbChanged},  // nothing fitted the buffer
        {false, ERROR_NOTIFY_ENUM_DIR, &journal, 0, ReadOutcome::MainDbChanged},
        {false, ERROR_OPERATION_ABORTED, &mainDb, 0, ReadOutcome::Failed},
        {false, ERROR_ACCESS_DENIED, &mainDb, 0, ReadOutcome::Failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyRead(c.completed, c.error, c.records->data(), c.bytes), c.expected) << c.error << " " << c.bytes;
}

// An account followed by a live account object, with its own pause event.
class WatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        stop_sync_event::SetNameForTests(L"Local\\KelvarinStopSincWatcherTests" + std::to_wstring(GetCurrentProcessId()));
        for (int id = 1; id <= 3; ++id) account.AddMessage(id, Account::kNewest - 100 + id);
        ASSERT_HRESULT_SUCCEEDED(winlib::CreateObject<Skype>(skype));
        recorder = NewEventRecorder();
        ASSERT_HRESULT_SUCCEEDED(recorder->Advise(skype->Unknown(), DIID__ISkypeEvents));
        const winlib::BStr name(L"kv.owner"), path(account.MainDbPath());
        ASSERT_HRESULT_SUCCEEDED(skype->InitializeSkype(name.Get(), path.Get()));
        ASSERT_HRESULT_SUCCEEDED(skype->StartSincMessage());
        pause = stop_sync_event::OpenOrCreate();
    }
    void TearDown() override {
        if (pause) SetEvent(pause.Get());
        if (skype) skype->StopDbWatcher();
        recorder->Unadvise();
        stop_sync_event::SetNameForTests(L"");
    }
    void WriteMessage(std::int64_t id) { account.WriteLaterMessage(id); }

    MessengerFolder folder;
    Account account{folder, L"kv.owner"};
    winlib::ObjectPtr<Skype> skype;
    EventRecorderPtr recorder;
    UniqueHandle pause;
};

TEST_F(WatcherTest, FirstCopyRaisesNothingAndAMainDbWriteGivesNewMessagesOnTheWatcherThread) {
    EXPECT_EQ(account.HistoryMessageIds(), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(recorder->EventsOf(skype_events::NewMessages).empty());

    WriteMessage(4);
    ASSERT_TRUE(recorder->WaitFor(skype_events::NewMessages, 1));
    const ReceivedEvent event = recorder->EventsOf(skype_events::NewMessages).at(0);
    EXPECT_EQ(IntArg(event, 0), 3);
    EXPECT_EQ(IntArg(event, 1), 4);
    EXPECT_EQ(event.threadId, skype->WatcherThreadId());
    EXPECT_NE(event.threadId, GetCurrentThreadId());
    EXPECT_EQ(account.HistoryMessageIds(), (std::vector<std::int64_t>{1, 2, 3, 4}));
}

TEST_F(WatcherTest, AJournalWriteAloneStartsNoSynchronisation) {
    testsupport::CapturedDebugOutput output;
    auto syncs = [&] {
        size_t count = 0;
        for (const std::wstring& line : output.Lines())
            if (line.find(L"CHANGE MAIN.DB") != std::wstring::npos) ++count;
        return count;
    };
    testsupport::WriteFileBytes(account.MainDbPath() + L"-journal", "journal");
    ASSERT_TRUE(Eventually([&] { return output.Contains(L"A CHANGE OTHER THAN MAIN.DB"); }))
        << "the watcher did not take the journal's write for another file's";
    EXPECT_EQ(syncs(), 0u);
    // One commit writes main.db more than once: one synchronisation or a few.
    WriteMessage(4);
    ASSERT_TRUE(recorder->WaitFor(skype_events::NewMessages, 1));
    EXPECT_GE(syncs(), 1u);
}

TEST_F(WatcherTest, ThePauseHoldsSynchronisationUntilSet) {
    testsupport::CapturedDebugOutput output;
    ResetEvent(pause.Get());
    WriteMessage(4);
    ASSERT_TRUE(Eventually([&] { return output.Contains(L"SINC WAITS FOR THE PAUSE TO END"); }))
        << "the watcher did not wait for the pause";
    EXPECT_TRUE(recorder->EventsOf(skype_events::NewMessages).empty());
    EXPECT_EQ(account.HistoryMessageIds().size(), 3u);
    SetEvent(pause.Get());
    ASSERT_TRUE(recorder->WaitFor(skype_events::NewMessages, 1));
}

// A salvage of a damaged history holds the watcher by itself: an import's
// pause that ends meanwhile (or a watcher started meanwhile, which sets the
// pause) does not end the salvage's hold, and the copy comes once it ends.
TEST_F(WatcherTest, ASalvagesHoldOutlastsTheImportsPause) {
    testsupport::CapturedDebugOutput output;
    auto salvage = std::make_unique<history_salvage_hold::Hold>();
    ASSERT_TRUE(salvage->Active());
    ResetEvent(pause.Get());
    WriteMessage(4);
    ASSERT_TRUE(Eventually([&] { return output.Contains(L"SINC WAITS FOR THE PAUSE TO END"); }))
        << "the watcher did not wait for the pause";
    SetEvent(pause.Get());
    ASSERT_TRUE(Eventually([&] { return output.Contains(L"SINC WAITS FOR THE SALVAGE OF A DAMAGED HISTORY"); }))
        << "the watcher did not wait for the salvage once the pause ended";
    EXPECT_TRUE(recorder->EventsOf(skype_events::NewMessages).empty());
    EXPECT_EQ(account.HistoryMessageIds().size(), 3u);
    salvage.reset();
    ASSERT_TRUE(recorder->WaitFor(skype_events::NewMessages, 1));
    EXPECT_EQ(account.HistoryMessageIds().size(), 4u);
}

TEST_F(WatcherTest, StopWhilePausedReturns) {
    ResetEvent(pause.Get());
    WriteMessage(4);
    EXPECT_TRUE(FinishesWithin([&] { skype->StopDbWatcher(); }));
    VARIANT_BOOL busy = VARIANT_TRUE;
    EXPECT_HRESULT_SUCCEEDED(skype->SincInProgress(&busy));
    EXPECT_EQ(busy, VARIANT_FALSE);
    // Stopping again, without a watcher, does nothing.
    EXPECT_EQ(skype->StopDbWatcher(), S_OK);
}

// A start returns once the folder is watched, so a write right after it
// is never missed.
TEST_F(WatcherTest, RestartReadsTheDatabaseFolderAgain) {
    ASSERT_EQ(skype->StopDbWatcher(), S_OK);
    const std::wstring moved = account.MoveHistory(L"Moved");
    testsupport::CapturedDebugOutput output;
    ASSERT_EQ(skype->StartDbWatcher(), S_OK);
    EXPECT_TRUE(output.Contains(L"WATCHING ")) << "the start returned before the folder was watched";
    WriteMessage(4);
    ASSERT_TRUE(Eventually([&] { return !account.HistoryMessageIds().empty(); }))
        << "nothing copied into the moved history " << testing::PrintToString(moved);
    EXPECT_EQ(account.HistoryMessageIds().back(), 4);
}

// A fresh history in place of the account's damaged one, into which the
// mirror had copied messages 1 to 3 and which held nothing else it could read
// but message 3: only a refill brings 1 and 2 back (a copy at a write of
// main.db takes only what is newer than 3).
void PutFreshHistory(const Account& owner) {
    ASSERT_TRUE(MoveFileW(owner.HistoryPath().c_str(), (owner.HistoryPath() + L".damaged").c_str()));
    testsupport::CreateHistoryDb(owner.HistoryPath(), 18);
    testsupport::ExecuteHistorySql(owner.HistoryPath(),
                                   L"insert into Messages (skype_id, body, skype_timestamp) values (3, 'hi', " +
                                       std::to_wstring(Account::kNewest - 97) + L")");
}

bool Refilled(const Account& owner, const std::vector<std::int64_t>& ids = {1, 2, 3}) {
    return Eventually([&] { return owner.HistoryMessageIds() == ids; });
}

// The store put a fresh history in place of a damaged one: main.db's older
// messages are copied at the store's word, without a write to main.db.
TEST_F(WatcherTest, AFreshHistoryIsRefilledAtTheStoresWordWithoutAWriteToMainDb) {
    ASSERT_EQ(account.HistoryMessageIds(), (std::vector<std::int64_t>{1, 2, 3}));
    PutFreshHistory(account);

    EXPECT_TRUE(history_refill_signal::Raise(account.HistoryPath())) << "the watcher does not listen";

    EXPECT_TRUE(Refilled(account)) << testing::PrintToString(account.HistoryMessageIds());
}

// The process follows two accounts, each mirrored into its own history, and
// one account's store asks for its fresh history to be refilled: the watcher
// of that account takes the request, the other one does not synchronise.
// Either account asks: the watcher started first or the one started last.
class TwoAccountsWatcherTest : public WatcherTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        WatcherTest::SetUp();
        for (int id = 1; id <= 3; ++id) other.AddMessage(id, Account::kNewest - 100 + id);
        ASSERT_HRESULT_SUCCEEDED(winlib::CreateObject<Skype>(otherSkype));
        const winlib::BStr name(L"kv.other"), path(other.MainDbPath());
        ASSERT_HRESULT_SUCCEEDED(otherSkype->InitializeSkype(name.Get(), path.Get()));
        ASSERT_HRESULT_SUCCEEDED(otherSkype->StartSincMessage());
        ASSERT_EQ(other.HistoryMessageIds(), (std::vector<std::int64_t>{1, 2, 3}));
    }
    void TearDown() override {
        if (otherSkype) otherSkype->StopDbWatcher();
        WatcherTest::TearDown();
    }

    Account other{folder, L"kv.other"};
    winlib::ObjectPtr<Skype> otherSkype;
};

TEST_P(TwoAccountsWatcherTest, ARefillReachesTheWatcherOfTheHistoryThatAskedOnly) {
    const Account& asking = GetParam() ? other : account;
    const Account& quiet = GetParam() ? account : other;
    testsupport::CapturedDebugOutput output;
    PutFreshHistory(asking);

    EXPECT_TRUE(history_refill_signal::Raise(asking.HistoryPath()));

    EXPECT_TRUE(Refilled(asking)) << testing::PrintToString(asking.HistoryMessageIds());
    EXPECT_FALSE(output.Contains(L"CHANGE MAIN.DB in " + quiet.MainDbPath()))
        << "the watcher of the account that did not ask synchronised";
}

INSTANTIATE_TEST_SUITE_P(Asking, TwoAccountsWatcherTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "TheAccountStartedLast" : "TheAccountStartedFirst";
                         });

// The watcher is stopped while the database folder moves, and the store,
// open on the moved history, asks for a refill meanwhile: the request, kept
// by the store's hold on its history's event, is taken by the watcher that
// starts on the moved history.
TEST_F(WatcherTest, ARefillAskedForWhileTheWatcherIsStoppedIsTakenWhenItStartsAgain) {
    ASSERT_EQ(skype->StopDbWatcher(), S_OK);
    account.MoveHistory(L"Moved");
    PutFreshHistory(account);
    const history_refill_signal::HeldHistory store(account.HistoryPath());

    EXPECT_TRUE(history_refill_signal::Raise());

    ASSERT_EQ(skype->StartDbWatcher(), S_OK);
    EXPECT_TRUE(Refilled(account)) << testing::PrintToString(account.HistoryMessageIds());
}

// The watcher started before the plug-in named its database folder (its
// first start ever) and the store asked for a refill of the history named
// since: the request is taken once the next synchronisation found the
// setting.
TEST_F(WatcherTest, ARefillIsTakenOnceTheSettingsNameTheHistory) {
    ASSERT_EQ(skype->StopDbWatcher(), S_OK);
    account.ForgetDbSetting();
    ASSERT_EQ(skype->StartDbWatcher(), S_OK);
    account.MoveHistory(L"Named");
    PutFreshHistory(account);
    const history_refill_signal::HeldHistory store(account.HistoryPath());
    EXPECT_TRUE(history_refill_signal::Raise());

    WriteMessage(4);
    EXPECT_TRUE(Refilled(account, {1, 2, 3, 4})) << testing::PrintToString(account.HistoryMessageIds());
}

TEST_F(WatcherTest, SincInProgressIsTrueOnlyDuringAWatcherSynchronisation) {
    VARIANT_BOOL during = VARIANT_FALSE;
    recorder->SetAction([&](const ReceivedEvent& event) {
        if (event.dispid == skype_events::NewMessages) skype->SincInProgress(&during);
    });
    WriteMessage(4);
    ASSERT_TRUE(recorder->WaitFor(skype_events::NewMessages, 1));
    EXPECT_EQ(during, VARIANT_TRUE);
    VARIANT_BOOL after = VARIANT_TRUE;
    EXPECT_TRUE(Eventually([&] {
        skype->SincInProgress(&after);
        return after == VARIANT_FALSE;
    }));
}

// A sink that takes its own lock while another thread, holding that lock,
// synchronises: the events wait until the server's locks are released.
TEST_F(WatcherTest, ASinkTakingItsOwnLockDoesNotDeadlockAgainstStartSincMessage) {
    std::mutex clientLock;
    UniqueHandle entered(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    recorder->SetAction([&](const ReceivedEvent& event) {
        if (event.dispid != skype_events::NewMessages) return;
        SetEvent(entered.Get());
        std::lock_guard<std::mutex> guard(clientLock);
    });
    UniqueHandle holding(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread client([&] {
        std::lock_guard<std::mutex> guard(clientLock);
        SetEvent(holding.Get());
        WaitForSingleObject(release.Get(), 60000);
    });
    WaitForSingleObject(holding.Get(), INFINITE);
    WriteMessage(4);
    ASSERT_EQ(WaitForSingleObject(entered.Get(), 60000), WAIT_OBJECT_0);
    // The client, still holding its lock, synchronises on its own thread.
    WriteMessage(5);
    EXPECT_TRUE(FinishesWithin([&] { skype->StartSincMessage(); }));
    SetEvent(release.Get());
    client.join();
    EXPECT_TRUE(recorder->WaitFor(skype_events::NewMessages, 2));
}

LRESULT CALLBACK CountingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) return 42;
    return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window of the calling thread, of a class of its own.
HWND MessageWindow(WNDPROC procedure, const wchar_t* className) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
}

// A handler that sends to a window of the stopping thread can finish.
TEST_F(WatcherTest, StopDispatchesMessagesOfAThreadThatOwnsWindows) {
    HWND window = MessageWindow(&CountingWindowProc, L"KelvarinWatcherTestWindow");
    ASSERT_NE(window, nullptr);
    UniqueHandle entered(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    LRESULT answer = 0;
    recorder->SetAction([&](const ReceivedEvent& event) {
        if (event.dispid != skype_events::NewMessages) return;
        SetEvent(entered.Get());
        answer = SendMessageW(window, WM_APP, 0, 0);
    });
    WriteMessage(4);
    ASSERT_EQ(WaitForSingleObject(entered.Get(), 60000), WAIT_OBJECT_0);
    EXPECT_EQ(skype->StopDbWatcher(), S_OK);
    EXPECT_EQ(answer, 42);
    DestroyWindow(window);
}

TEST_F(WatcherTest, AHandlerMayStopItsOwnWatcherAndReleaseTheLastReference) {
    testsupport::CapturedDebugOutput output;
    winlib::ComPtr<ISkype> held;
    skype->QueryInterface(__uuidof(ISkype), reinterpret_cast<void**>(held.Out()));
    recorder->SetAction([&](const ReceivedEvent& event) {
        if (event.dispid != skype_events::NewMessages) return;
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        if (SUCCEEDED(CoGetApartmentType(&type, &qualifier)) && type == APTTYPE_MTA) held->StopDbWatcher();
        held = nullptr;  // the last reference goes on the watcher thread
    });
    skype = nullptr;
    WriteMessage(4);
    ASSERT_TRUE(recorder->WaitFor(skype_events::NewMessages, 1));
    EXPECT_TRUE(Eventually([&] { return output.Contains(L"EXIT FROM FILE WATCHER"); }));
}

// The handler of the read results for one test's life: the first `failures`
// completed reads are reported failed, each with the next error of the list.
class FailingReads {
public:
    FailingReads(int failures, std::vector<DWORD> errors) : m_left(failures), m_errors(std::move(errors)) {
        SetDirectoryReadHandler([this](const DirectoryRead& real) {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_left == 0) return real;
            --m_left;
            const DWORD error = m_errors[m_failed++ % m_errors.size()];
            return DirectoryRead{false, error, 0};
        });
    }
    ~FailingReads() { SetDirectoryReadHandler(nullptr); }
    int Failed() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_failed;
    }

private:
    std::mutex m_lock;
    int m_left;
    int m_failed = 0;
    std::vector<DWORD> m_errors;
};

// A folder held for a moment by another program, a network error: the
// watcher goes on after each failed read, and nothing written meanwhile is
// lost.
TEST_F(WatcherTest, FailedDirectoryReadsDoNotEndTheWatcher) {
    FailingReads reads(3, {ERROR_ACCESS_DENIED, ERROR_NETNAME_DELETED, ERROR_SHARING_VIOLATION});
    testsupport::CapturedDebugOutput output;
    for (std::int64_t id = 4; id <= 7; ++id) {
        WriteMessage(id);
        EXPECT_TRUE(Eventually([&] { return account.HistoryMessageIds().back() == id; }, std::chrono::seconds(20)))
            << "message " << id << " not mirrored after " << reads.Failed() << " failed reads";
    }
    EXPECT_EQ(reads.Failed(), 3);
    EXPECT_EQ(account.HistoryMessageIds(), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(recorder->WaitFor(skype_events::NewMessages, 1));
    EXPECT_FALSE(output.Contains(L"EXIT FROM FILE WATCHER"));
    EXPECT_TRUE(FinishesWithin([&] { skype->StopDbWatcher(); }, std::chrono::seconds(20)));
}

// The pauses announced before each new try of a synchronisation that gave
// up on a busy database, in order.
std::vector<DWORD> AnnouncedRetries(const testsupport::CapturedDebugOutput& output) {
    std::vector<DWORD> pauses;
    const std::wstring marker = L"SINC AGAIN IN ";
    for (const std::wstring& line : output.Lines()) {
        const size_t at = line.find(marker);
        if (at != std::wstring::npos) pauses.push_back(std::wcstoul(line.c_str() + at + marker.size(), nullptr, 10));
    }
    return pauses;
}

// Each case adds one message after messages 1 to 3: message `id` is
// announced on its own, as the (id - 3)th NewMessages. Once it is, the copy
// that brought it has let go of the history, so the next case's trouble
// meets no copy under way (one would write through the history it had
// opened before, and announce two messages at once).
void ExpectAnnounced(const EventRecorder& recorder, std::int64_t id, const char* what) {
    ASSERT_TRUE(recorder.WaitFor(skype_events::NewMessages, static_cast<size_t>(id - 3)))
        << what << ": message " << id << " was not announced";
    const ReceivedEvent event = recorder.EventsOf(skype_events::NewMessages).at(static_cast<size_t>(id - 4));
    EXPECT_EQ(IntArg(event, 0), id - 1) << what;
    EXPECT_EQ(IntArg(event, 1), id) << what;
}

// Another program holds the history locked past the busy bound while a
// message arrives: the synchronisation that gave up is tried again on its
// own after growing pauses, and the message arrives once the lock goes,
// with no further write to main.db.
TEST_F(WatcherTest, ASynchronisationThatGaveUpOnABusyHistoryIsTriedAgainOnItsOwn) {
    using Kind = testsupport::HistoryDbLock::Kind;
    struct Case {
        const char* lock;
        Kind kind;
    };
    const Case cases[] = {{"a reader and writer shut out", Kind::Exclusive}, {"a writer shut out", Kind::Reserved}};
    testsupport::RecordedPauses busyPauses;  // each busy bound passes at once
    std::int64_t id = 3;
    for (const Case& c : cases) {
        ++id;
        testsupport::CapturedDebugOutput output;
        {
            testsupport::HistoryDbLock lock(account.HistoryPath(), c.kind);
            WriteMessage(id);
            ASSERT_TRUE(Eventually([&] { return AnnouncedRetries(output).size() >= 3; }, std::chrono::seconds(30)))
                << c.lock << ": the synchronisation was not tried again";
        }
        ASSERT_TRUE(Eventually([&] { return account.HistoryMessageIds().back() == id; }, std::chrono::seconds(40)))
            << c.lock << ": message " << id << " not mirrored after the lock went";
        ASSERT_NO_FATAL_FAILURE(ExpectAnnounced(*recorder, id, c.lock));
        const std::vector<DWORD> pauses = AnnouncedRetries(output);
        EXPECT_EQ(std::vector<DWORD>(pauses.begin(), pauses.begin() + 3), (std::vector<DWORD>{500, 1000, 2000}))
            << c.lock;
    }
}

// The history cannot be written while a message arrives (a full disk, a
// read-only file): the plug-in hears it once, the synchronisation is tried
// again on its own after growing pauses, and the message arrives once the
// trouble ended, with no further write to main.db.
TEST_F(WatcherTest, ASynchronisationThatCouldNotWriteIsTriedAgainOnItsOwnAndToldOnce) {
    using history_damage_signal::WriteFailure;
    using Trouble = testsupport::FailingWrites::Trouble;
    struct Case {
        const char* trouble;
        Trouble what;
        WriteFailure told;
    };
    const Case cases[] = {{"a full disk", Trouble::DiskFull, WriteFailure::DiskFull},
                          {"a read-only file", Trouble::ReadOnly, WriteFailure::ReadOnly}};
    std::int64_t id = 3;
    for (const Case& c : cases) {
        ++id;
        UniqueHandle told = history_damage_signal::Open(c.told);
        testsupport::CapturedDebugOutput output;
        {
            testsupport::FailingWrites trouble("tovralin.db", c.what);
            WriteMessage(id);
            EXPECT_EQ(WaitForSingleObject(told.Get(), 30000), WAIT_OBJECT_0)
                << c.trouble << ": the plug-in was not told";
            ASSERT_TRUE(Eventually([&] { return AnnouncedRetries(output).size() >= 3; }, std::chrono::seconds(30)))
                << c.trouble << ": the synchronisation was not tried again";
            EXPECT_EQ(account.HistoryMessageIds().back(), id - 1) << c.trouble;
        }
        ASSERT_TRUE(Eventually([&] { return account.HistoryMessageIds().back() == id; }, std::chrono::seconds(40)))
            << c.trouble << ": message " << id << " not mirrored after the trouble ended";
        ASSERT_NO_FATAL_FAILURE(ExpectAnnounced(*recorder, id, c.trouble));
        const std::vector<DWORD> pauses = AnnouncedRetries(output);
        EXPECT_EQ(std::vector<DWORD>(pauses.begin(), pauses.begin() + 3), (std::vector<DWORD>{500, 1000, 2000}))
            << c.trouble;
        EXPECT_EQ(WaitForSingleObject(told.Get(), 0), WAIT_TIMEOUT) << c.trouble << ": told more than once";
    }
}

TEST(BusyRetryPauseTest, GrowsToABound) {
    const std::pair<DWORD, DWORD> steps[] = {
        {0, DbWatcher::kFirstBusyRetryPauseMs},
        {DbWatcher::kFirstBusyRetryPauseMs, 2 * DbWatcher::kFirstBusyRetryPauseMs},
        {DbWatcher::kLongestBusyRetryPauseMs / 2 + 1, DbWatcher::kLongestBusyRetryPauseMs},
        {DbWatcher::kLongestBusyRetryPauseMs, DbWatcher::kLongestBusyRetryPauseMs},
    };
    for (const auto& [previous, next] : steps) EXPECT_EQ(NextBusyRetryPause(previous), next) << previous;
}

// A handler pumped while the watcher stops starts a new one: that watcher
// keeps its own stop event, so the next stop ends it.
TEST_F(WatcherTest, AWatcherStartedDuringAStopStopsAgain) {
    HWND window = MessageWindow(
        [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_APP) {
                reinterpret_cast<Skype*>(lParam)->StartDbWatcher();
                return 1;
            }
            return DefWindowProcW(window, message, wParam, lParam);
        },
        L"KelvarinWatcherRestartWindow");
    ASSERT_NE(window, nullptr);
    UniqueHandle entered(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Skype* target = skype.Get();
    recorder->SetAction([&](const ReceivedEvent& event) {
        if (event.dispid != skype_events::NewMessages || WaitForSingleObject(entered.Get(), 0) == WAIT_OBJECT_0) return;
        SetEvent(entered.Get());
        SendMessageW(window, WM_APP, 0, reinterpret_cast<LPARAM>(target));
    });
    WriteMessage(4);
    ASSERT_EQ(WaitForSingleObject(entered.Get(), 60000), WAIT_OBJECT_0);
    EXPECT_EQ(skype->StopDbWatcher(), S_OK);  // dispatches the start
    EXPECT_NE(skype->WatcherThreadId(), 0u) << "no watcher was started during the stop";
    EXPECT_TRUE(FinishesWithin([&] { skype->StopDbWatcher(); }, std::chrono::seconds(20)))
        << "the watcher started during a stop cannot be stopped";
    EXPECT_EQ(skype->WatcherThreadId(), 0u);
    DestroyWindow(window);
}

}  // namespace

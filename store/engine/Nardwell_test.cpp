#include "Nardwell.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <comdef.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "DbCriticalSection.h"
#include "EngineTestSupport.h"
#include "FakeMessenger.h"
#include "HistoryConnection.h"
#include "HistoryDb.h"
#include "HistoryNotices.h"
#include "MessengerConversations.h"
#include "OnScopeExit.h"
#include "RecordedPauses.h"
#include "SeamFakes.h"
#include "SqlText.h"
#include "StderrCapture.h"
#include "StorePaths.h"
#include "StoreSeams.h"
#include "TempDir.h"

namespace {

using testsupport::QueryHistoryValue;
using testsupport::TempDir;

// The messenger account's conversations; fails like the account object at
// the given index when asked to.
class FakeAccount : public MessengerConversations {
public:
    explicit FakeAccount(std::vector<MessengerConversation> conversations, long failAt = 0)
        : m_conversations(std::move(conversations)), m_failAt(failAt) {}
    long Count() override { return static_cast<long>(m_conversations.size()); }
    MessengerConversation Item(long index) override {
        ++itemCalls;
        if (index == m_failAt) throw _com_error(E_POINTER);
        return m_conversations.at(static_cast<size_t>(index - 1));
    }
    int itemCalls = 0;

private:
    std::vector<MessengerConversation> m_conversations;
    long m_failAt;
};

// A history database at the current version holding a few conversations.
class LoadNardwellTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::CreateHistoryDb(Database(), 18);
        testsupport::ExecuteHistorySql(Database(),
                                       L"insert into Conversations (skype_id, identity, displayname) values "
                                       L"(1, 'alice', 'Alice'), (2, 'bob', 'bob smith'), "
                                       L"(3, '#carol/$dave;1', 'Carol and Dave'), (4, 'erin', 'Erin')");
        SetDbPath(Database());
        CheckSqliteLibrary(enginetest::BinFolder());
    }
    void TearDown() override { UnLoadNardwell(); }

    std::wstring Database() const { return m_dir.File(L"tovralin.db"); }
    std::wstring StoredName(const std::wstring& identity) const {
        return QueryHistoryValue(Database(),
                                 L"select displayname from Conversations where identity = " + QuoteSqlText(identity));
    }

    TempDir m_dir;
    testsupport::FakeMessageBoxes m_boxes;
};

TEST_F(LoadNardwellTest, StoresTheMessengersNameWhereverItDiffers) {
    struct Case {
        MessengerConversation messenger;
        bool expectUpdate;
        std::wstring expectStored;  // "" when the conversation is not stored
    };
    const std::vector<Case> cases = {
        {{L"alice", L"Alice"}, false, L"Alice"},                         // equal: no update
        {{L"bob", L"Bob Smith"}, true, L"Bob Smith"},                    // differs only in case
        {{L"#carol/$dave;1", L"Carol's & Dave's"}, true, L"Carol's & Dave's"},  // quotes survive
        {{L"frank", L"Frank"}, true, L""},                               // not stored: the update finds no row
    };
    std::vector<MessengerConversation> conversations;
    for (const auto& c : cases) conversations.push_back(c.messenger);
    FakeAccount account(conversations);

    enginetest::RecordedQueries queries;
    LoadNardwellWithConversations(&account);

    EXPECT_TRUE(IsHistoryDbOpen());
    EXPECT_EQ(account.itemCalls, static_cast<int>(cases.size()));
    const auto updates = queries.StartingWith(L"update Conversations");
    size_t expectedUpdates = 0;
    for (const auto& c : cases) {
        expectedUpdates += c.expectUpdate;
        EXPECT_EQ(StoredName(c.messenger.handle), c.expectStored) << c.messenger.handle;
    }
    EXPECT_EQ(updates.size(), expectedUpdates);
    EXPECT_EQ(StoredName(L"erin"), L"Erin") << "a conversation the messenger does not list keeps its name";
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(LoadNardwellTest, WithoutAccountOpensAndUpgradesOnly) {
    TempDir fresh;
    SetDbPath(fresh.File(L"tovralin.db"));
    LoadNardwell(nullptr);
    EXPECT_TRUE(IsHistoryDbOpen());
    UnLoadNardwell();
    EXPECT_EQ(QueryHistoryValue(fresh.File(L"tovralin.db"), L"select dbversion from info"), L"18");
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(LoadNardwellTest, WithoutUsableLibraryTellsOnceAndStillWalksTheMessenger) {
    TempDir library;
    CopyFileW((enginetest::TestBinFolder() + L"incomplete_sqlite3.dll").c_str(),
              library.File(L"sqlite3.dll").c_str(), FALSE);
    CheckSqliteLibrary(library.Path());
    FakeAccount account({{L"alice", L"Alice"}, {L"bob", L"Bob"}, {L"erin", L"Erin"}});

    testsupport::StderrCapture errors;
    LoadNardwellWithConversations(&account);

    EXPECT_FALSE(IsHistoryDbOpen());
    const auto boxes = m_boxes.Calls();
    ASSERT_EQ(boxes.size(), 1u);
    // The box says which file and why.
    EXPECT_EQ(boxes[0].text.rfind(L"Init DB function failed.\n\nThe history database " + Database() +
                                      L" could not be opened: sqlite3.dll could not be loaded from ",
                                  0),
              0u)
        << testing::PrintToString(boxes[0].text);
    EXPECT_EQ(boxes[0].caption, L"Kelvarin");
    EXPECT_EQ(account.itemCalls, 3);
    // Nothing is stored, so every messenger name differs: three updates,
    // each logged as failed, after the failed read of the stored names.
    EXPECT_EQ(errors.LinesWith("SQL QUERY ERROR: 21. Query: \"update Conversations").size(), 3u) << errors.Text();
    EXPECT_EQ(errors.LinesWith("SQL QUERY ERROR: 21").size(), 4u) << errors.Text();
}

TEST_F(LoadNardwellTest, AccountErrorReachesTheCallerAfterTheUpgrade) {
    TempDir fresh;
    SetDbPath(fresh.File(L"tovralin.db"));
    FakeAccount account({{L"alice", L"A"}, {L"bob", L"B"}}, 2);
    enginetest::RecordedQueries queries;
    EXPECT_THROW(LoadNardwellWithConversations(&account), _com_error);
    EXPECT_EQ(account.itemCalls, 2);
    EXPECT_EQ(queries.StartingWith(L"update Conversations").size(), 1u) << "the first conversation was handled";
    UnLoadNardwell();
    EXPECT_EQ(QueryHistoryValue(fresh.File(L"tovralin.db"), L"select dbversion from info"), L"18");
}

// The account object itself, through its automation interface.
TEST_F(LoadNardwellTest, ReadsTheAccountObjectAndGivesBackItsReference) {
    auto skype = fakemessenger::MakeSkype(
        L"me", {{L"alice", L"Alice"}, {L"bob", L"Bob Smith"}, {L"#carol/$dave;1", L"Carol's & Dave's"}});
    const ULONG before = fakemessenger::RefCount(skype->Unknown());
    ISkype* handedOver = nullptr;
    winlib::ComPtr<ISkype>(skype).CopyTo(&handedOver);  // the reference LoadNardwell takes over

    LoadNardwell(handedOver);

    EXPECT_EQ(fakemessenger::RefCount(skype->Unknown()), before);
    EXPECT_EQ(StoredName(L"alice"), L"Alice");
    EXPECT_EQ(StoredName(L"bob"), L"Bob Smith");
    EXPECT_EQ(StoredName(L"#carol/$dave;1"), L"Carol's & Dave's");
}

TEST_F(LoadNardwellTest, AccountFailuresReachTheCallerAsComErrorsAndTheReferenceIsGivenBack) {
    struct Case {
        const char* name;
        std::function<void(fakemessenger::FakeSkype&)> breakIt;
        HRESULT expected;
    };
    const Case cases[] = {
        {"Conversations fails", [](fakemessenger::FakeSkype& s) { s.failWith = E_UNEXPECTED; }, E_UNEXPECTED},
        {"Count fails", [](fakemessenger::FakeSkype& s) { s.conversations->failWith = E_FAIL; }, E_FAIL},
        {"an item is missing", [](fakemessenger::FakeSkype& s) { s.conversations->nullAt = 2; }, E_POINTER},
        {"a conversation fails",
         [](fakemessenger::FakeSkype& s) {
             static_cast<fakemessenger::FakeConversation*>(s.conversations->items[0].Get())->failWith = E_ACCESSDENIED;
         },
         E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto skype = fakemessenger::MakeSkype(L"me", {{L"alice", L"A"}, {L"bob", L"B"}});
        c.breakIt(*skype.Get());
        const ULONG before = fakemessenger::RefCount(skype->Unknown());
        ISkype* handedOver = nullptr;
        winlib::ComPtr<ISkype>(skype).CopyTo(&handedOver);
        HRESULT caught = S_OK;
        try {
            LoadNardwell(handedOver);
        } catch (const _com_error& error) {
            caught = error.Error();
        }
        EXPECT_EQ(caught, c.expected);
        EXPECT_EQ(fakemessenger::RefCount(skype->Unknown()), before);
        UnLoadNardwell();
    }
}

// Another program holds the file: a bounded wait, no upgrade and no splash,
// one word to the user; the store opens once the file is free.
TEST_F(LoadNardwellTest, AFileHeldByAnotherProgramIsOpenedOnceFree) {
    testsupport::RecordedPauses pauses;
    enginetest::RecordedQueries queries;
    auto lock = std::make_unique<testsupport::HistoryDbLock>(Database(), testsupport::HistoryDbLock::Kind::Exclusive);

    LoadNardwell(nullptr);

    EXPECT_FALSE(IsHistoryDbOpen());
    EXPECT_TRUE(IsHistoryOpenPending());
    EXPECT_LE(pauses.TotalMs(), 5000u) << "waited for the lock without a bound";
    EXPECT_TRUE(queries.StartingWith(L"select max(dbversion)").empty()) << "the upgrade ran";
    auto boxes = m_boxes.Calls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              L"The history database " + Database() + L" is in use by another program. Kelvarin opens it as soon as "
                                                      L"it is free.");

    EXPECT_FALSE(RetryPendingHistoryOpen());
    EXPECT_TRUE(IsHistoryOpenPending());
    lock.reset();
    EXPECT_TRUE(RetryPendingHistoryOpen());
    EXPECT_TRUE(IsHistoryDbOpen());
    EXPECT_FALSE(IsHistoryOpenPending());
    EXPECT_EQ(StoredName(L"alice"), L"Alice");
    EXPECT_EQ(m_boxes.Calls().size(), 1u) << "told once";
}

// A folder where the file should be: the box names the file and the reason,
// and the store opens once the folder is gone.
TEST_F(LoadNardwellTest, AFolderInThePlaceOfTheFileIsToldAndTriedAgain) {
    TempDir other;
    const std::wstring path = other.File(L"tovralin.db");
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    SetDbPath(path);

    LoadNardwell(nullptr);

    EXPECT_FALSE(IsHistoryDbOpen());
    const auto boxes = m_boxes.Calls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Init DB function failed.\n\nThe history database " + path +
                                 L" could not be opened: it is a folder, not a file.");
    EXPECT_FALSE(RetryPendingHistoryOpen());
    ASSERT_TRUE(RemoveDirectoryW(path.c_str()));
    EXPECT_TRUE(RetryPendingHistoryOpen());
    UnLoadNardwell();
    EXPECT_EQ(QueryHistoryValue(path, L"select dbversion from info"), L"18");
    EXPECT_EQ(m_boxes.Calls().size(), 1u);
}

// Signals of a race with another thread: holds the first open of the
// history file made on a thread other than the test's at its start, until
// the test lets it go; notes a thread that waits for one of the store's
// locks, and the end of the other thread's work.
class RaceSignals {
public:
    RaceSignals() : m_testThread(GetCurrentThreadId()) {
        seams::SetHistoryOpenObserver([this](const std::wstring&) {
            if (GetCurrentThreadId() == m_testThread) return;
            std::unique_lock<std::mutex> guard(m_lock);
            if (m_parked) return;
            m_parked = true;
            m_changed.notify_all();
            m_changed.wait_for(guard, kBound, [&] { return m_released; });
        });
        seams::SetLockWaitObserver([this] { Note(m_lockWaited); });
    }
    ~RaceSignals() {
        seams::SetHistoryOpenObserver(nullptr);
        seams::SetLockWaitObserver(nullptr);
    }
    RaceSignals(const RaceSignals&) = delete;
    RaceSignals& operator=(const RaceSignals&) = delete;

    bool WaitParked() { return WaitFor([&] { return m_parked; }); }
    void Release() { Note(m_released); }
    void NoteDone() { Note(m_done); }
    // The other thread's work has either ended or begun to wait for a lock.
    bool WaitDoneOrWaiting() { return WaitFor([&] { return m_done || m_lockWaited; }); }
    bool LockWaited() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lockWaited;
    }

private:
    static constexpr std::chrono::seconds kBound{30};
    void Note(bool& flag) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            flag = true;
        }
        m_changed.notify_all();
    }
    template <class Condition>
    bool WaitFor(Condition condition) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, kBound, condition);
    }

    const DWORD m_testThread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_parked = false;
    bool m_released = false;
    bool m_done = false;
    bool m_lockWaited = false;
};

// The watch thread retries an open left pending just as the user signs out
// (the store is unloaded) or Options moves the history (unloaded, then
// loaded at the new place). The retry is held at its open, the unload runs
// meanwhile: the store must not be open after the sign-out, nor open on the
// file the move left.
TEST_F(LoadNardwellTest, ARetriedOpenNeverOutlivesASignOutOrAMove) {
    testsupport::RecordedPauses pauses;
    TempDir movedTo;
    struct Case {
        const char* what;
        std::wstring loadedAfter;  // empty: nothing loaded after the unload
    };
    const Case cases[] = {{"a sign-out", L""}, {"a move by Options", movedTo.File(L"tovralin.db")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDbPath(Database());
        {
            testsupport::HistoryDbLock held(Database(), testsupport::HistoryDbLock::Kind::Exclusive);
            LoadNardwell(nullptr);
        }
        ASSERT_TRUE(IsHistoryOpenPending());

        RaceSignals parked;
        std::thread retry([] { RetryPendingHistoryOpen(); });
        std::thread unload;
        const auto joinAll = [&] {
            parked.Release();
            if (retry.joinable()) retry.join();
            if (unload.joinable()) unload.join();
        };
        const OnScopeExit joined(joinAll);
        ASSERT_TRUE(parked.WaitParked()) << "the retry never came to its open";
        unload = std::thread([&] {
            UnLoadNardwell();
            parked.NoteDone();
        });
        ASSERT_TRUE(parked.WaitDoneOrWaiting()) << "the unload neither ended nor waited";
        joinAll();

        if (c.loadedAfter.empty()) {
            EXPECT_FALSE(IsHistoryDbOpen()) << "open after the unload";
        } else {
            SetDbPath(c.loadedAfter);
            LoadNardwell(nullptr);
            ASSERT_TRUE(IsHistoryDbOpen());
            DbLock lock;
            EXPECT_EQ(TheHistoryConnection().databasePath, c.loadedAfter) << "open on the file the move left";
        }
        EXPECT_FALSE(IsHistoryOpenPending());
        UnLoadNardwell();
    }
}

// What the load tells the user (here that another program holds the file)
// reaches the sink once the store's locks are left: a box shown meanwhile
// would keep a sign-out's unload, or the watch's retry, waiting for the
// user.
TEST_F(LoadNardwellTest, WhatALoadTellsIsToldWithNoStoreLockHeld) {
    testsupport::RecordedPauses pauses;
    testsupport::HistoryDbLock held(Database(), testsupport::HistoryDbLock::Kind::Exclusive);
    RaceSignals race;
    std::thread unload;
    int told = 0;
    bool unloadWaited = true;
    SetHistoryNoticeSink([&](const HistoryNotice&) {
        if (++told > 1) return;
        unload = std::thread([&] {
            UnLoadNardwell();
            race.NoteDone();
        });
        EXPECT_TRUE(race.WaitDoneOrWaiting()) << "the unload neither ended nor waited";
        unloadWaited = race.LockWaited();
    });
    const OnScopeExit noSink([&] {
        SetHistoryNoticeSink({});
        if (unload.joinable()) unload.join();
    });

    LoadNardwell(nullptr);

    EXPECT_EQ(told, 1);
    EXPECT_FALSE(unloadWaited) << "told while holding a lock of the store";
}

}  // namespace

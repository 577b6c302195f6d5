// The plug-in object on a made-up account with a schema-18 history, the
// event sink's port replaced; %APPDATA% is set inside the process.
#include "Quennel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "DbCriticalSection.h"
#include "EventSourceSkype.h"
#include "FakeHistoryPort.h"
#include "HistoryDamageSignal.h"
#include "HistoryDb.h"
#include "HistoryNotices.h"
#include "HistoryRefillSignal.h"
#include "IniFile.h"
#include "MessengerReadSignal.h"
#include "PoisonedFrees.h"
#include "QueryRunner.h"
#include "RecordedPauses.h"
#include "RowCallbacks.h"
#include "ComCheck.h"
#include "CopyFailureSignal.h"
#include "SeamFakes.h"
#include "StorePaths.h"
#include "StoreSeams.h"
#include "TempDir.h"
#include "TestAppData.h"
#include "UniqueHandle.h"

using plugintest::EventSourceSkype;
using plugintest::FakeHistoryPort;
using winlib::Variant;

namespace {

constexpr DISPID kAttachmentStatus = 4;

// Whether the history store answers a query now.
bool StoreAnswers() {
    int count = -1;
    RunQuery(L"select count(*) from Users", RowToInt, &count);
    return count >= 0;
}

// How long a test waits for something that comes within moments on an idle
// machine: long enough for a loaded one, so only a fault reaches it.
constexpr DWORD kBoundMs = 60000;

// Serves this thread's messages until `done` or the bound.
bool PumpUntil(const std::function<bool()>& done) {
    const ULONGLONG end = GetTickCount64() + kBoundMs;
    while (!done()) {
        if (GetTickCount64() > end) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

// One thread racing another that holds one of the store's locks: which
// came first, that it began to wait for the lock or that its work ended.
class LockWaitOrEnd {
public:
    LockWaitOrEnd() {
        seams::SetLockWaitObserver([state = m_state] {
            if (GetCurrentThreadId() == state->thread) SetEvent(state->waited.Get());
        });
    }
    ~LockWaitOrEnd() { seams::SetLockWaitObserver(nullptr); }
    LockWaitOrEnd(const LockWaitOrEnd&) = delete;
    LockWaitOrEnd& operator=(const LockWaitOrEnd&) = delete;

    // On the racing thread, before its work.
    void Begin() { m_state->thread = GetCurrentThreadId(); }
    void End() { SetEvent(m_state->ended.Get()); }
    // "waited", "ended", or "neither" within the bound.
    std::string First() const {
        const HANDLE events[] = {m_state->waited.Get(), m_state->ended.Get()};
        switch (WaitForMultipleObjects(2, events, FALSE, kBoundMs)) {
            case WAIT_OBJECT_0: return "waited";
            case WAIT_OBJECT_0 + 1: return "ended";
            default: return "neither";
        }
    }

private:
    // Shared with the observer, which a waiting thread may still be in.
    struct State {
        std::atomic<DWORD> thread{0};
        UniqueHandle waited{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        UniqueHandle ended{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

class QuennelTest : public testing::Test {
protected:
    QuennelTest() {
        testsupport::CreateHistoryDb(Settings() + L"tovralin.db", 18);
        m_account = plugintest::MakeEventSourceSkype(L"me", Account() + L"main.db");
        m_environment.port = &m_port;
        m_environment.moduleFolder = std::wstring(KELVARIN_BIN_DIR) + L"\\";
        m_environment.onDbLoaded = [this](bool) { ++m_loaded; };
        m_environment.notices = m_notices;
    }
    ~QuennelTest() override { m_account.Reset(); }
    std::wstring Account() const { return m_appData.Account(); }
    std::wstring Settings() const { return Account() + L"Kelvarin\\"; }
    std::unique_ptr<Quennel> Make() { return Quennel::Create(m_account.Get(), m_environment); }

    testsupport::TempDir m_dir;
    plugintest::TestAppData m_appData{m_dir.Path()};
    fakemessenger::Ptr<EventSourceSkype> m_account;
    FakeHistoryPort m_port;
    // Kept by the tray in the plug-in: they outlive every object.
    std::shared_ptr<NoticeBoxes> m_notices = std::make_shared<NoticeBoxes>();
    QuennelEnvironment m_environment;
    int m_loaded = 0;
};

TEST_F(QuennelTest, WhileItExistsTheStoreIsOpenAndTheAccountMirrorsMessages) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        auto object = Make();
        ASSERT_TRUE(object);
        EXPECT_EQ(object->SettingsFolder(), Settings());
        EXPECT_EQ(GetDbPath(), Settings() + L"tovralin.db");
        EXPECT_TRUE(StoreAnswers());
        EXPECT_EQ(m_account->startSincCalls, 1);
        EXPECT_EQ(m_account->SinkCount(), 1);
        object->LoadEvents().DBLoaded(true);
        EXPECT_EQ(m_loaded, 1);
    }
    EXPECT_FALSE(StoreAnswers());
    EXPECT_EQ(m_account->stopSincCalls, 1);
    EXPECT_EQ(m_account->SinkCount(), 0);
    CoUninitialize();
}

TEST_F(QuennelTest, AnAccountWhoseConversationsCannotBeReadStillOpensTheStore) {
    // As when main.db is damaged: the account's collection calls fail.
    m_account->conversations->failWith = E_FAIL;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        std::unique_ptr<Quennel> object;
        ASSERT_NO_THROW(object = Make());
        ASSERT_TRUE(object);
        EXPECT_TRUE(StoreAnswers());
        EXPECT_EQ(m_account->startSincCalls, 1);
    }
    EXPECT_FALSE(StoreAnswers()) << "closed with the object";
    CoUninitialize();
}

// Another program holds the history while the object is made: the user is
// told once, and the store opens by itself once the file is free, the
// window reloading on the main thread. Here and below, where a test holds
// the file, the store's pauses between its tries return at once
// (quickTries): the tests are about what follows its giving up, and a
// loaded machine stretches each of those hundreds of pauses.
TEST_F(QuennelTest, AHistoryHeldByAnotherProgramOpensOnceItIsFree) {
    const testsupport::RecordedPauses quickTries;
    testsupport::FakeMessageBoxes boxes;
    auto lock = std::make_unique<testsupport::HistoryDbLock>(Settings() + L"tovralin.db",
                                                             testsupport::HistoryDbLock::Kind::Exclusive);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        auto object = Make();
        ASSERT_TRUE(object);
        EXPECT_FALSE(StoreAnswers());
        auto told = [&] {
            for (const auto& box : boxes.Calls())
                if (box.text.find(L" is in use by another program.") != std::wstring::npos) return true;
            return false;
        };
        EXPECT_TRUE(PumpUntil(told)) << "the user was not told the history is in use";
        lock.reset();
        ASSERT_TRUE(PumpUntil(StoreAnswers)) << "the store did not open once the file was free";
        const auto reloaded = [&] {
            for (const auto& call : m_port.Calls())
                if (call.what == "reload names") return call.thread == GetCurrentThreadId();
            return false;
        };
        EXPECT_TRUE(PumpUntil(reloaded)) << "the window was not reloaded on the main thread";
    }
    CoUninitialize();
}

// The store comes to read another file, or its own again: an open window
// reloads its names, its conversations and its users tree, all three on the
// main thread, so the tree shows no users of the file read before.
TEST_F(QuennelTest, AHistoryReadAfreshReloadsTheWholeWindowOnTheMainThread) {
    struct Case {
        const char* name;
        std::function<void()> before;  // before the object is made
        std::function<void()> trigger;
    };
    const testsupport::RecordedPauses quickTries;
    std::unique_ptr<testsupport::HistoryDbLock> held;
    const Case cases[] = {
        {"a fresh history replaced a damaged one", nullptr,
         [] {
             TellUserAboutHistory({L"The damaged history database was kept. 3 messages were taken over.", true});
         }},
        {"a held history opened once it was free",
         [&] {
             held = std::make_unique<testsupport::HistoryDbLock>(Settings() + L"tovralin.db",
                                                                 testsupport::HistoryDbLock::Kind::Exclusive);
         },
         [&] { held.reset(); }},
        {"the mirror's refill has run", nullptr,
         [] { ASSERT_TRUE(history_refill_signal::RaiseReadAgain()) << "nobody hears the refill"; }},
        {"the account is available again", nullptr,
         [this] {
             ASSERT_EQ(m_account->FireOnMtaThread(kAttachmentStatus, {Variant(std::wstring(L"me")), Variant(4)}),
                       S_OK);
         }},
    };
    testsupport::FakeMessageBoxes boxes;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) c.before();
        auto object = Make();
        ASSERT_TRUE(object);
        const size_t before = m_port.Calls().size();
        c.trigger();
        const std::vector<std::string> wanted = {"reload names", "reload conversations", "reload users"};
        const auto reloadedHere = [&] {
            const auto calls = m_port.Calls();
            for (const std::string& what : wanted) {
                const auto found = std::find_if(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end(),
                                                [&](const FakeHistoryPort::Call& call) { return call.what == what; });
                if (found == calls.end() || found->thread != GetCurrentThreadId()) return false;
            }
            return true;
        };
        EXPECT_TRUE(PumpUntil(reloadedHere)) << "the window was not reloaded whole on the main thread";
        object.reset();
        EXPECT_TRUE(PumpUntil([&] { return m_notices->Idle(); })) << "a notice's box stayed up";
    }
    CoUninitialize();
}

// One of the mirror's words cannot be heard (its event's name is taken by
// another kind of object): the watch goes on without it, so a held history
// still opens once it is free and the other words still reach the user.
TEST_F(QuennelTest, AWordThatCannotBeHeardLeavesTheRestOfTheWatch) {
    using history_damage_signal::WriteFailure;
    struct Case {
        const char* name;
        std::wstring taken;
        WriteFailure stillTold;
    };
    const Case cases[] = {
        {"the damage", history_damage_signal::Name(), WriteFailure::DiskFull},
        {"a full disk", history_damage_signal::Name(WriteFailure::DiskFull), WriteFailure::ReadOnly},
        {"written again", history_damage_signal::WrittenAgainName(), WriteFailure::WriteError},
    };
    const testsupport::RecordedPauses quickTries;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UniqueHandle squatter(CreateMutexW(nullptr, FALSE, c.taken.c_str()));
        ASSERT_TRUE(squatter);
        testsupport::FakeMessageBoxes boxes;
        auto lock = std::make_unique<testsupport::HistoryDbLock>(Settings() + L"tovralin.db",
                                                                 testsupport::HistoryDbLock::Kind::Exclusive);
        auto object = Make();
        ASSERT_TRUE(object);
        ASSERT_FALSE(StoreAnswers());
        lock.reset();
        EXPECT_TRUE(PumpUntil(StoreAnswers)) << "the held history did not open once it was free";
        const std::wstring reason = history_damage_signal::ReasonText(c.stillTold);
        history_damage_signal::Raise(c.stillTold);
        EXPECT_TRUE(PumpUntil([&] {
            for (const auto& box : boxes.Calls())
                if (box.text.find(L"cannot be written: " + reason) != std::wstring::npos) return true;
            return false;
        })) << "no box for \"" << reason << "\"";
    }
    CoUninitialize();
}

// The mirror's word that it cannot write into the history reaches the
// user as a box naming the file and the reason, one box per word.
TEST_F(QuennelTest, AHistoryTheMirrorCannotWriteIsToldWithTheFileAndTheReason) {
    testsupport::FakeMessageBoxes boxes;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    size_t expected = 0;
    {
        auto object = Make();
        ASSERT_TRUE(object);
        const std::wstring file = Settings() + L"tovralin.db";
        for (const auto failure : history_damage_signal::kWriteFailures) {
            const std::wstring reason = history_damage_signal::ReasonText(failure);
            history_damage_signal::Raise(failure);
            ++expected;
            ASSERT_TRUE(PumpUntil([&] { return boxes.Calls().size() >= expected; }))
                << "no box for \"" << reason << "\"";
            const std::wstring text = boxes.Calls().back().text;
            EXPECT_NE(text.find(L"The history database " + file + L" cannot be written: " + reason + L"."),
                      std::wstring::npos)
                << text;
        }
    }
    // The object is gone, so every telling has been queued; once the queue is
    // empty, a second box for any word would have been shown.
    EXPECT_TRUE(PumpUntil([&] { return m_notices->Idle(); })) << "a box stayed up";
    EXPECT_EQ(boxes.Calls().size(), expected) << "one box per word";
    CoUninitialize();
}

// The mirror's word that it cannot read a part of the messenger's main.db
// reaches the user as a box naming the file and the part, saying whether new
// messages are still copied; one box per word.
TEST_F(QuennelTest, APartOfMainDbTheMirrorCannotReadIsToldWithTheFileAndThePart) {
    testsupport::FakeMessageBoxes boxes;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    size_t expected = 0;
    {
        auto object = Make();
        ASSERT_TRUE(object);
        const std::wstring file = Account() + L"main.db";
        for (const auto part : messenger_read_signal::kParts) {
            const std::wstring what = messenger_read_signal::WhatText(part);
            messenger_read_signal::Raise(part);
            ++expected;
            ASSERT_TRUE(PumpUntil([&] { return boxes.Calls().size() >= expected; })) << "no box for " << what;
            const auto box = boxes.Calls().back();
            EXPECT_EQ(box.caption, L"Kelvarin");
            EXPECT_NE(box.text.find(L"cannot read " + what + L" in the messenger's file " + file + L":"),
                      std::wstring::npos)
                << box.text;
            const bool stillCopied = box.text.find(L"New messages are still copied") != std::wstring::npos;
            EXPECT_EQ(stillCopied, part != messenger_read_signal::Part::Messages) << box.text;
        }
    }
    EXPECT_TRUE(PumpUntil([&] { return m_notices->Idle(); })) << "a box stayed up";
    EXPECT_EQ(boxes.Calls().size(), expected) << "one box per word";
    CoUninitialize();
}

// The mirror's word that a copy into the history failed although neither
// file was found damaged reaches the user as one box naming the history's
// file and SQLite's reason; no box says that main.db cannot be read.
TEST_F(QuennelTest, ACopyThatFailsThoughNoFileIsDamagedIsToldWithTheFileAndTheReason) {
    testsupport::FakeMessageBoxes boxes;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        auto object = Make();
        ASSERT_TRUE(object);
        ASSERT_TRUE(copy_failure_signal::Raise(L"database disk image is malformed")) << "nobody hears the word";
        ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty(); })) << "no box";
    }
    // The object is gone, so every telling has been queued; once the queue is
    // empty, any other box would have been shown.
    EXPECT_TRUE(PumpUntil([&] { return m_notices->Idle(); })) << "a box stayed up";
    const auto shown = boxes.Calls();
    ASSERT_EQ(shown.size(), 1u) << "one box for the word";
    EXPECT_EQ(shown[0].caption, L"Kelvarin");
    const std::wstring file = Settings() + L"tovralin.db";
    EXPECT_NE(shown[0].text.find(L"Kelvarin cannot copy new messages into the history database " + file +
                                 L": database disk image is malformed."),
              std::wstring::npos)
        << shown[0].text;
    EXPECT_EQ(shown[0].text.find(L"cannot read "), std::wstring::npos) << shown[0].text;
}

// The mirror's copy goes through again after it told that the history
// cannot be written, or that a copy failed though no file was found damaged:
// the box that said so closes by itself, each time.
TEST_F(QuennelTest, TheBoxSayingNoCopyGoesThroughClosesOnceOneDoes) {
    // Shared with the boxes' thread, which may still be in a box when the test ends.
    struct Boxes {
        std::atomic<int> shown{0};
        std::atomic<int> closed{0};
    };
    const auto boxes = std::make_shared<Boxes>();
    // A real box, which nothing here answers: only its withdrawal (or the
    // end of the boxes below) closes it.
    seams::SetMessageBoxHandler([boxes](HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
        ++boxes->shown;
        const int answer = MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
        ++boxes->closed;
        return answer;
    });
    auto notices = std::make_shared<NoticeBoxes>();
    m_environment.notices = notices;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        auto object = Make();
        ASSERT_TRUE(object);
        struct Word {
            const char* name;
            std::function<bool()> raise;
        };
        const Word words[] = {
            {"the history cannot be written",
             [] { return history_damage_signal::Raise(history_damage_signal::WriteFailure::DiskFull); }},
            {"a copy failed", [] { return copy_failure_signal::Raise(L"database disk image is malformed"); }},
        };
        int round = 0;
        for (const Word& word : words) {
            for (int again = 0; again < 2; ++again) {
                SCOPED_TRACE(word.name);
                ++round;
                EXPECT_TRUE(word.raise()) << "nobody hears the word";
                EXPECT_TRUE(PumpUntil([&] { return boxes->shown == round; })) << "no box";
                history_damage_signal::RaiseWrittenAgain();
                EXPECT_TRUE(PumpUntil([&] { return boxes->closed == round && notices->Idle(); }))
                    << "the box stayed up after a copy went through";
            }
        }
    }
    notices.reset();  // closes a box left up by a failure above
    seams::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(boxes->shown.load(), 4);
    CoUninitialize();
}

// sqlite3.dll is missing beside the plug-in: the user is told as before,
// and the account is attached and mirrors messages while the box is up.
TEST_F(QuennelTest, AMissingSqliteLibraryIsToldWithoutHoldingUpTheAttach) {
    // The store goes on with the library it knows.
    CheckSqliteLibrary(std::wstring(KELVARIN_BIN_DIR) + L"\\");
    testsupport::TempDir withoutLibrary;
    m_environment.moduleFolder = withoutLibrary.Path();
    // Shared with the thread the box is on.
    struct Box {
        UniqueHandle answer{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        std::atomic<bool> up{false};
        std::atomic<bool> answeredByTheTest{false};
        std::mutex lock;  // guards the three below
        std::wstring text, caption;
        UINT flags = 0;
    };
    const auto box = std::make_shared<Box>();
    seams::SetMessageBoxHandler([box](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
        {
            std::lock_guard<std::mutex> guard(box->lock);
            box->text = text;
            box->caption = caption;
            box->flags = flags;
        }
        box->up = true;
        // An attach that waited for the box would hold it here until the
        // bound; the test answers only once the object has been made.
        box->answeredByTheTest = WaitForSingleObject(box->answer.Get(), kBoundMs) == WAIT_OBJECT_0;
        return IDOK;
    });
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        auto object = Make();
        ASSERT_TRUE(object);
        EXPECT_EQ(m_account->startSincCalls, 1) << "the account does not mirror messages";
        EXPECT_TRUE(PumpUntil([&] { return box->up.load(); })) << "no box";
        SetEvent(box->answer.Get());
        EXPECT_TRUE(PumpUntil([&] { return m_notices->Idle(); })) << "the box never closed";
        EXPECT_TRUE(box->answeredByTheTest) << "the attach waited for the box";
    }
    seams::SetMessageBoxHandler(nullptr);
    std::lock_guard<std::mutex> guard(box->lock);
    EXPECT_EQ(box->text, L"File not found: " + withoutLibrary.Path() + L"sqlite3.dll");
    EXPECT_EQ(box->caption, L"Kelvarin");
    EXPECT_EQ(box->flags, static_cast<UINT>(MB_OK));
    CoUninitialize();
}

// The user signs out of the messenger while a notice's box is up: the tray
// drops the plug-in object then. Nothing of the object may be under the
// box, so its answer touches no freed memory (freed memory is poisoned
// here, so such a use crashes).
TEST_F(QuennelTest, TheObjectDroppedWhileItsBoxIsUpLeavesNothingUnderTheBox) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::unique_ptr<Quennel> object = Make();
    ASSERT_TRUE(object);
    const UniqueHandle dropped(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> dropAsked{false}, answered{false};
    std::atomic<DWORD> droppedWhileUp{WAIT_FAILED};
    testsupport::PoisonedFrees poisoned;
    seams::SetMessageBoxHandler([&](HWND, const std::wstring&, const std::wstring&, UINT) {
        // On the boxes' thread: the box stays up until the object is gone.
        dropAsked = true;
        droppedWhileUp = WaitForSingleObject(dropped.Get(), kBoundMs);
        answered = true;
        return IDOK;
    });
    TellUserAboutHistory({L"The history database is in use by another program.", false, true});
    const bool done = PumpUntil([&] {
        if (dropAsked && object) {
            object.reset();
            SetEvent(dropped.Get());
        }
        return answered.load() && m_notices->Idle();
    });
    seams::SetMessageBoxHandler(nullptr);
    EXPECT_TRUE(done) << "the box was never answered";
    EXPECT_EQ(droppedWhileUp.load(), static_cast<DWORD>(WAIT_OBJECT_0)) << "dropping the object waited for its box";
    EXPECT_FALSE(object);
    CoUninitialize();
}

TEST_F(QuennelTest, AnAccountThatWillNotMirrorMessagesLeavesNothingBehind) {
    m_account->startSincResult = E_FAIL;
    std::unique_ptr<Quennel> object;
    std::thread([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        object = Make();
        CoUninitialize();
    }).join();
    EXPECT_FALSE(object);
    EXPECT_EQ(m_account->SinkCount(), 0);
    EXPECT_EQ(m_account->stopSincCalls, 0);
    EXPECT_FALSE(StoreAnswers());
}

TEST_F(QuennelTest, MadeAndDestroyedOnAThreadOfTheMultithreadedApartmentLeavesItsComAlone) {
    bool made = false, works = false;
    std::thread([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        made = Make() != nullptr;
        works = plugintest::ComWorksOnThisThread();
        CoUninitialize();
    }).join();
    EXPECT_TRUE(made);
    EXPECT_TRUE(works);
}

TEST_F(QuennelTest, AShutdownFollowedByTheDestructorShutsDownOnce) {
    bool made = false, closed = false, works = false;
    std::thread([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        auto object = Make();
        made = object != nullptr;
        if (made) {
            object->Shutdown();
            closed = !StoreAnswers();
            object.reset();
        }
        works = plugintest::ComWorksOnThisThread();
        CoUninitialize();
    }).join();
    ASSERT_TRUE(made);
    EXPECT_TRUE(closed) << "the shutdown closes the store";
    EXPECT_TRUE(works) << "COM of the thread was uninitialised once too often";
}

TEST_F(QuennelTest, TheDatabaseLockStillExcludesAfterTheObjectWasMadeAgain) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Make().reset();
    const UniqueHandle held(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread holder([&] {
        DbLock lock;
        SetEvent(held.Get());
        WaitForSingleObject(release.Get(), kBoundMs);
    });
    const bool isHeld = WaitForSingleObject(held.Get(), kBoundMs) == WAIT_OBJECT_0;
    EXPECT_TRUE(isHeld) << "the holder never took the lock";
    LockWaitOrEnd race;
    auto second = std::async(std::launch::async, [&] {
        race.Begin();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const bool made = Make() != nullptr;
        CoUninitialize();
        race.End();
        return made;
    });
    if (isHeld) {
        EXPECT_EQ(race.First(), "waited") << "the object was made while another thread held the lock";
    }
    SetEvent(release.Get());
    holder.join();
    ASSERT_EQ(second.wait_for(std::chrono::milliseconds(kBoundMs)), std::future_status::ready)
        << "the object was not made once the lock was free";
    EXPECT_TRUE(second.get());
    CoUninitialize();
}

TEST_F(QuennelTest, TheAccountAvailableAgainIsHandledOnTheMainThread) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        auto object = Make();
        ASSERT_TRUE(object);
        ASSERT_EQ(m_account->FireOnMtaThread(kAttachmentStatus, {Variant(std::wstring(L"me")), Variant(4)}), S_OK);
        auto reloads = [&] {
            std::vector<FakeHistoryPort::Call> found;
            for (auto& call : m_port.Calls())
                if (call.what == "reload names") found.push_back(call);
            return found;
        };
        ASSERT_TRUE(PumpUntil([&] { return !reloads().empty(); })) << "OnLogon never ran";
        EXPECT_EQ(reloads()[0].thread, GetCurrentThreadId());
        EXPECT_TRUE(StoreAnswers());
    }
    CoUninitialize();
}

TEST_F(QuennelTest, AnAccountGoneClosesTheWindowWhileTheStoreStillAnswers) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        auto object = Make();
        ASSERT_TRUE(object);
        std::atomic<int> answeredAtClose{-1};
        m_port.onClose = [&] { answeredAtClose = StoreAnswers() ? 1 : 0; };
        object->OpenHistory({});
        ASSERT_EQ(m_account->FireOnMtaThread(kAttachmentStatus, {Variant(std::wstring(L"me")), Variant(3)}), S_OK);
        ASSERT_TRUE(PumpUntil([&] { return answeredAtClose != -1 && !StoreAnswers(); }))
            << "the window or the store was not closed";
        EXPECT_EQ(answeredAtClose, 1);
    }
    CoUninitialize();
}

}  // namespace

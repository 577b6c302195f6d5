/*
 * Runs ImportThread against a fake messenger account with twelve chats and a message-only window
 * that records what the thread posts. Each test starts a thread, pumps messages until
 * WM_IMPORT_FINISHED, calls Finished and checks the outcome, the status texts and the reference
 * counts left on the fake COM objects. The cases cover a full import, a cancel queued right after
 * Start, a locked history, a failing account and destroying a running thread.
 */
#include "ImportThread.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "FakeMessenger.h"
#include "ImportFixture.h"
#include "TestWindows.h"
#include "UiTesting.h"

namespace {

using fakemessenger::FakeSkype;

// A message-only window that collects what the import thread posts, as the
// dialog would receive it.
class Receiver {
public:
    Receiver() {
        m_window.map
            .On(kImportAttachingMessage,
                [this](winui::Message&) -> LRESULT {
                    texts.push_back(kImportAttachingText);
                    return 0;
                })
            .On(kImportCountsMessage,
                [this](winui::Message& m) -> LRESULT {
                    // Counts are unpacked as the dialog would unpack them, so the texts check both
                    // the packing in PostingListener and UnpackImportCounts.
                    texts.push_back(ImportStatusText(UnpackImportCounts(m.wParam, m.lParam)));
                    return 0;
                })
            .On(wm::WM_IMPORT_FINISHED, [this](winui::Message& m) -> LRESULT {
                finished = ImportOutcome{static_cast<int>(static_cast<INT_PTR>(m.wParam)), static_cast<int>(m.lParam)};
                // The counts are read while the finish message is handled, and the thread posts
                // that message only after it has released the account and left COM.
                if (watched) accountRefsAtFinish = fakemessenger::RefCount(watched);
                for (IUnknown* other : watchedToo) otherRefsAtFinish.push_back(fakemessenger::RefCount(other));
                return 0;
            });
        m_window.CreateMessageOnly(L"KelvarinImportReceiver");
    }

    HWND Window() const { return m_window.Handle(); }
    // Serves messages until WM_IMPORT_FINISHED, at most a minute.
    bool WaitForFinish() {
        // The posted messages reach the handlers above only while this loop pumps the test
        // thread's queue.
        return winui::testing::PumpUntil([this] { return finished.has_value(); }, 60000);
    }

    std::vector<std::wstring> texts;
    std::optional<ImportOutcome> finished;
    // Read when 1124 arrives: what was still held of the account.
    IUnknown* watched = nullptr;
    std::vector<IUnknown*> watchedToo;
    ULONG accountRefsAtFinish = 0;
    std::vector<ULONG> otherRefsAtFinish;

private:
    winui::testing::MapWindow m_window;
};

class ImportThreadTest : public testing::Test {
protected:
    void SetUp() override {
        m_world.AddChats(12);
        m_account = m_world.Account(importtest::ChatIds(12));
        m_receiver.watched = m_account.Get();
        // Also watches the chat collection and its first chat, so the finish check covers objects
        // the import gets from the account.
        m_receiver.watchedToo = {m_account->chats.Get(), m_account->chats->items.front().Get()};
    }
    std::wstring ImportedCount() const { return m_world.ImportedCount(); }

    importtest::ImportWorld m_world;
    enginetest::RecordedPauses m_pauses;
    fakemessenger::Ptr<FakeSkype> m_account;
    Receiver m_receiver;
};

TEST_F(ImportThreadTest, ImportsAndPostsItsTextsAndResultHoldingNothing) {
    ImportThread thread;
    ASSERT_TRUE(thread.Start(m_account.Get(), m_receiver.Window()));
    // A second Start while the first thread runs returns false.
    EXPECT_FALSE(thread.Start(m_account.Get(), m_receiver.Window())) << "one import at a time";
    ASSERT_TRUE(m_receiver.WaitForFinish()) << "no WM_IMPORT_FINISHED within a minute";
    thread.Finished();
    EXPECT_FALSE(thread.Running());

    EXPECT_EQ(m_receiver.finished->skipped, 0);
    EXPECT_EQ(m_receiver.finished->total, 12);
    EXPECT_EQ(ImportedCount(), L"12");
    // Progress texts are expected at 0, 10 and 12 chats, after the attaching text.
    EXPECT_EQ(m_receiver.texts, (std::vector<std::wstring>{L"Attaching to Skype...", L"0 of 12 chats ( skipped : 0 )",
                                                            L"10 of 12 chats ( skipped : 0 )",
                                                            L"12 of 12 chats ( skipped : 0 )"}));
    // When the result arrived, only the test still held the account, its
    // chats and each chat.
    EXPECT_EQ(m_receiver.accountRefsAtFinish, 1u);
    EXPECT_EQ(m_receiver.otherRefsAtFinish, (std::vector<ULONG>{1u, 1u}));
}

TEST_F(ImportThreadTest, ACancelRightAfterStartIsNeverLost) {
    // The import waits inside its first batch until the cancel is queued,
    // so it cannot end before it; the cancel must arrive, before the first
    // batch or after it.
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_receiver.watchedToo.clear();  // the chats are replaced
    importtest::GateChats(*m_account, gate);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ResetEvent(gate);
        m_receiver.finished.reset();
        ImportThread thread;
        ASSERT_TRUE(thread.Start(m_account.Get(), m_receiver.Window()));
        // Cancel is posted while the gate still holds the first batch, so the import cannot have
        // ended yet; Start's wait for the thread's queue keeps this WM_QUIT from being lost.
        EXPECT_TRUE(thread.Cancel());
        SetEvent(gate);
        ASSERT_TRUE(m_receiver.WaitForFinish()) << "no WM_IMPORT_FINISHED within a minute";
        thread.Finished();
        EXPECT_EQ(m_receiver.finished->skipped, kImportCancelled);
        EXPECT_EQ(m_receiver.finished->total, kImportCancelled);
    }
    CloseHandle(gate);
    // After ten rounds, no thread holds a reference to the account any more.
    EXPECT_EQ(fakemessenger::RefCount(m_account.Get()), 1u);
}

TEST_F(ImportThreadTest, ABusyHistoryEndsWithEveryChatSkipped) {
    // A reserved lock keeps the history busy: every chat counts as skipped, and the outcome is 12
    // of 12 rather than a failure marker.
    testsupport::HistoryDbLock lock(m_world.History().Path(), testsupport::HistoryDbLock::Kind::Reserved);
    ImportThread thread;
    ASSERT_TRUE(thread.Start(m_account.Get(), m_receiver.Window()));
    ASSERT_TRUE(m_receiver.WaitForFinish()) << "no WM_IMPORT_FINISHED within a minute";
    thread.Finished();
    EXPECT_EQ(m_receiver.finished->skipped, 12);
    EXPECT_EQ(m_receiver.finished->total, 12);
    EXPECT_EQ(m_receiver.texts.back(), L"12 of 12 chats ( skipped : 12 )");
}

TEST_F(ImportThreadTest, AnAccountFailureEndsTheThreadWithItsMarker) {
    // Fetching chats fails, so both fields carry kImportAccountFailed, and the account is still
    // released before the finish message.
    m_account->chatsFailWith = E_FAIL;
    ImportThread thread;
    ASSERT_TRUE(thread.Start(m_account.Get(), m_receiver.Window()));
    ASSERT_TRUE(m_receiver.WaitForFinish()) << "no WM_IMPORT_FINISHED within a minute";
    thread.Finished();
    EXPECT_EQ(m_receiver.finished->skipped, kImportAccountFailed);
    EXPECT_EQ(m_receiver.finished->total, kImportAccountFailed);
    EXPECT_EQ(m_receiver.accountRefsAtFinish, 1u);
}

TEST_F(ImportThreadTest, GoingAwayWhileRunningCancelsAndWaits) {
    {
        ImportThread thread;
        // Leaving this scope runs the destructor while the import is under way, which cancels the
        // import and waits for it with pumping.
        ASSERT_TRUE(thread.Start(m_account.Get(), m_receiver.Window()));
    }
    EXPECT_EQ(fakemessenger::RefCount(m_account.Get()), 1u) << "the thread had ended and let go";
}

}  // namespace

/*
 * Runs the real import dialog modally over a fake account whose main.db holds 12 chats. Each
 * message box is answered through the seam handler and recorded with the dialog's status text, bar
 * position and title at that moment. Each run is bounded by a 60-second DialogDismisser that
 * either only waits, so the scripted answers must end the dialog, or clicks Cancel. The cases
 * cover a full import, a retry after a locked history, No, an unanswered box, cancel inside a
 * batch and an unreadable account.
 */
#include "ImportDialog.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "DialogDismisser.h"
#include "EngineTestSupport.h"
#include "FakeMessenger.h"
#include "ImportDialogResources.h"
#include "ImportFixture.h"
#include "SeamFakes.h"
#include "UiTesting.h"

namespace {

using winui::testing::DialogDismisser;

// What the dialog showed when a message box came up.
struct Box {
    std::wstring text;
    std::wstring caption;
    UINT flags;
    std::wstring status;
    LRESULT position;
    std::wstring ownerTitle;  // the window the box belongs to
};

class ImportDialogTest : public testing::Test {
protected:
    void SetUp() override {
        m_world.AddChats(12);
        m_account = m_world.Account(importtest::ChatIds(12));
    }
    // Clears the handler, whose lambda captures this fixture.
    void TearDown() override { seams::SetMessageBoxHandler(nullptr); }

    // Answers the message boxes in turn, recording each with the dialog's
    // state at that moment.
    void AnswerBoxes(std::vector<int> answers, std::function<void(size_t)> beforeAnswer = nullptr) {
        // answers and beforeAnswer are captured by value, so the handler outlives this call's
        // arguments.
        seams::SetMessageBoxHandler([this, answers, beforeAnswer](HWND owner, const std::wstring& text,
                                                                  const std::wstring& caption, UINT flags) {
            // owner is the dialog, so its status label and bar still show the last progress
            // message.
            const std::wstring status = winui::testing::DialogItemText(owner, IDC_IMPORT_STATUS);
            wchar_t title[256] = {};
            GetWindowTextW(owner, title, 256);
            m_boxes.push_back({text, caption, flags, status,
                               SendDlgItemMessageW(owner, IDC_IMPORT_PROGRESS, PBM_GETPOS, 0, 0), title});
            if (beforeAnswer) beforeAnswer(m_boxes.size());
            // Boxes past the scripted answers get IDCANCEL, which EndAfterBox does not count as
            // answered, so the dialog stays open.
            return m_boxes.size() <= answers.size() ? answers[m_boxes.size() - 1] : IDCANCEL;
        });
    }
    std::wstring ImportedCount() const { return m_world.ImportedCount(); }

    importtest::ImportWorld m_world;
    enginetest::RecordedPauses m_pauses;
    fakemessenger::Ptr<fakemessenger::FakeSkype> m_account;
    std::vector<Box> m_boxes;
};

TEST_F(ImportDialogTest, ImportsEverythingAndSaysSo) {
    AnswerBoxes({IDOK});
    DialogDismisser safety([](HWND) { return DialogDismisser::Step::Wait(); }, 60000);
    ImportDialog dialog(m_account.Get());

    // IDCANCEL is what EndAfterBox ends with after OK.
    EXPECT_EQ(dialog.Run(nullptr), IDCANCEL);

    EXPECT_FALSE(safety.GaveUp());
    EXPECT_EQ(ImportedCount(), L"12");
    ASSERT_EQ(m_boxes.size(), 1u);
    // A quick import can end before the dismisser's timer looks: the box's
    // owner shows the dialog was there.
    EXPECT_EQ(m_boxes[0].ownerTitle, L"Import history");
    EXPECT_EQ(m_boxes[0].text, L"12 conversations were successfully processed and added.");
    EXPECT_EQ(m_boxes[0].caption, L"Import Result");
    EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    // The final counts message came before the result: 12 of 12, bar at 100.
    EXPECT_EQ(m_boxes[0].status, L"12 of 12 chats ( skipped : 0 )");
    EXPECT_EQ(m_boxes[0].position, 100);
    EXPECT_EQ(fakemessenger::RefCount(m_account.Get()), 2u) << "the test's and the dialog's";
}

TEST_F(ImportDialogTest, SkippedChatsAreImportedAgainOnYes) {
    // A reserved lock on the history makes every batch fail, so the first pass skips all 12 chats.
    auto lock = std::make_unique<testsupport::HistoryDbLock>(m_world.History().Path(),
                                                             testsupport::HistoryDbLock::Kind::Reserved);
    // The database is free again by the time the user answers Yes.
    AnswerBoxes({IDYES, IDOK}, [&](size_t) { lock.reset(); });
    DialogDismisser safety([](HWND) { return DialogDismisser::Step::Wait(); }, 60000);
    ImportDialog dialog(m_account.Get());

    EXPECT_EQ(dialog.Run(nullptr), IDCANCEL);

    EXPECT_FALSE(safety.GaveUp());
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text,
              L"0 of the 12 conversations were successfully processed and added.\r\nKelvarin unabled to import all "
              L"the conversations from Skype history,\r\nthey will be processed during the re-import period."
              L"\r\n\r\nRe-import right now?");
    EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
    EXPECT_EQ(m_boxes[0].status, L"12 of 12 chats ( skipped : 12 )");
    EXPECT_EQ(m_boxes[1].text, L"12 conversations were successfully processed and added.");
    EXPECT_EQ(ImportedCount(), L"12");
}

TEST_F(ImportDialogTest, NoEndsTheDialogAndABoxThatCannotShowKeepsItOpen) {
    // With the lock held for the whole test, all 12 chats are skipped and No ends the dialog after
    // the one box.
    testsupport::HistoryDbLock lock(m_world.History().Path(), testsupport::HistoryDbLock::Kind::Reserved);
    AnswerBoxes({IDNO});
    DialogDismisser safety([](HWND) { return DialogDismisser::Step::Wait(); }, 60000);
    EXPECT_EQ(ImportDialog(m_account.Get()).Run(nullptr), IDCANCEL);
    EXPECT_FALSE(safety.GaveUp());
    EXPECT_EQ(m_boxes.size(), 1u);

    // A box that is not answered with a button leaves the dialog up until
    // the user closes it; no import runs then, so Cancel ends it at once.
    m_boxes.clear();
    AnswerBoxes({0});
    // The closer waits until the handler has recorded a box, then clicks Cancel.
    DialogDismisser closer(
        [this](HWND) { return m_boxes.empty() ? DialogDismisser::Step::Wait() : DialogDismisser::Step::Command(IDCANCEL); },
        60000);
    EXPECT_EQ(ImportDialog(m_account.Get()).Run(nullptr), IDCANCEL);
    EXPECT_FALSE(closer.GaveUp());
    EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(ImportDialogTest, CancelLetsTheBatchFinishAndClosesWithoutABox) {
    // A manual-reset event, created closed: each GatedChat's get_Id waits on it for up to ten
    // seconds, holding the thread inside its first batch.
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    importtest::GateChats(*m_account, gate);
    // No answers: any box would get IDCANCEL and leave the dialog up, so an empty m_boxes proves
    // none came.
    AnswerBoxes({});
    int ticks = 0;
    DialogDismisser clicker(
        [&](HWND) {
            // Cancel while the first batch waits, then let it go on.
            if (++ticks == 1) return DialogDismisser::Step::Command(IDCANCEL);
            // The second tick opens the gate; cancellation is checked only before the next batch,
            // so batch one runs to its end.
            if (ticks == 2) SetEvent(gate);
            return DialogDismisser::Step::Wait();
        },
        60000);

    EXPECT_EQ(ImportDialog(m_account.Get()).Run(nullptr), IDCANCEL);

    CloseHandle(gate);
    EXPECT_FALSE(clicker.GaveUp());
    EXPECT_TRUE(m_boxes.empty());
    // 12 chats give a tenth of 1 and batches of 10, so the first batch holds chats 1 to 10.
    EXPECT_EQ(ImportedCount(), L"10") << "the first batch of ten finished";
}

TEST_F(ImportDialogTest, AnAccountThatCannotBeReadEndsWithAMessage) {
    // get_SkypeDbPath fails, so the import ends with kImportAccountFailed before any batch.
    m_account->skypeDbPathFailWith = E_FAIL;
    AnswerBoxes({IDOK});
    DialogDismisser safety([](HWND) { return DialogDismisser::Step::Wait(); }, 60000);
    EXPECT_EQ(ImportDialog(m_account.Get()).Run(nullptr), IDCANCEL);
    EXPECT_FALSE(safety.GaveUp());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, L"Import Result");
    EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(ImportedCount(), L"0");
}

}  // namespace

// The switcher's rows, its OK button and what confirming does, with the
// registry write and the restart replaced.
#include "SwitcherChoice.h"

#include <gtest/gtest.h>

#include "SeamFakes.h"

namespace {

// Stands in for both actions, recording each write and counting restarts, with switchable results.
// Every choice it makes lists "alice" and "bob.".
struct Recorder {
    bool writeWorks = true;
    bool restartWorks = true;
    std::vector<std::wstring> written;
    int restarts = 0;

    // The lambdas capture this, so the Recorder must outlive every SwitcherChoice it makes.
    SwitcherChoice Make(const std::wstring& saved) {
        return SwitcherChoice(saved, {L"alice", L"bob."},
                              {[this](const std::wstring& favourite) {
                                   written.push_back(favourite);
                                   return writeWorks;
                               },
                               [this](HWND) {
                                   ++restarts;
                                   return restartWorks;
                               }});
    }
};

TEST(SwitcherChoiceTest, TheStoredFavouriteIsMarkedAndOkIsOnlyForAnotherRow) {
    struct Case {
        std::wstring saved;
        int markedRow;
    } cases[] = {{L"", 0}, {L"alice", 1}, {L"bob.", 2}, {L"gone", -1}};
    for (const Case& c : cases) {
        Recorder recorder;
        SwitcherChoice choice = recorder.Make(c.saved);
        const auto rows = choice.Rows();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].text, L"First logged");
        EXPECT_EQ(rows[2].text, L"bob.");
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(rows[row].favourite, row == c.markedRow) << c.saved << " row " << row;
            // OK is on exactly for the rows that are not marked.
            EXPECT_EQ(choice.OkEnabledFor(row), row != c.markedRow) << c.saved << " row " << row;
        }
        // With no selection, OK is always off.
        EXPECT_FALSE(choice.OkEnabledFor(-1));
    }
}

TEST(SwitcherChoiceTest, ConfirmingAnotherAccountStoresItAndRestartsTheHost) {
    struct Case {
        int row;
        std::wstring stored;
    } cases[] = {{2, L"bob."}, {0, L""}};
    for (const Case& c : cases) {
        testsupport::FakeMessageBoxes boxes;
        Recorder recorder;
        SwitcherChoice choice = recorder.Make(L"alice");
        EXPECT_EQ(choice.Confirm(c.row, nullptr), SwitcherChoice::Outcome::Close);
        EXPECT_EQ(recorder.written, std::vector<std::wstring>{c.stored});
        // Exactly one restart follows each changed favourite, and no message box is shown.
        EXPECT_EQ(recorder.restarts, 1);
        EXPECT_EQ(choice.SavedFavourite(), c.stored);
        EXPECT_TRUE(boxes.Calls().empty());
    }
}

TEST(SwitcherChoiceTest, AFailedRestartAsksForAComputerRestartNamingBothAccounts) {
    testsupport::FakeMessageBoxes boxes;
    Recorder recorder;
    // The write succeeds but the restart fails: a reboot is asked for, and the new favourite still
    // counts as saved.
    recorder.restartWorks = false;
    SwitcherChoice choice = recorder.Make(L"");
    EXPECT_EQ(choice.Confirm(1, nullptr), SwitcherChoice::Outcome::Close);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    // The empty previous favourite is shown as "First logged".
    EXPECT_EQ(boxes.Calls()[0].text,
              L"To apply new settings, please restart your computer now.\r\n\r\n"
              L"Prev Favorite Account : First logged\r\nNew Favorite Account : alice\r\n");
    EXPECT_EQ(boxes.Calls()[0].caption, L"Kelvarin");
    EXPECT_EQ(choice.SavedFavourite(), L"alice");
}

TEST(SwitcherChoiceTest, AFavouriteThatCannotBeStoredIsReportedAndNothingRestarts) {
    testsupport::FakeMessageBoxes boxes;
    Recorder recorder;
    recorder.writeWorks = false;
    SwitcherChoice choice = recorder.Make(L"alice");
    // The failed write keeps the dialog open; the stored favourite, its marker and the disabled OK
    // for row 1 all stay.
    EXPECT_EQ(choice.Confirm(2, nullptr), SwitcherChoice::Outcome::StayOpen);
    EXPECT_EQ(recorder.restarts, 0);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find(L"could not be saved"), std::wstring::npos);
    EXPECT_TRUE(boxes.Calls()[0].flags & MB_ICONERROR);
    EXPECT_EQ(choice.SavedFavourite(), L"alice");
    EXPECT_TRUE(choice.Rows()[1].favourite);
    EXPECT_FALSE(choice.OkEnabledFor(1));
}

TEST(SwitcherChoiceTest, ConfirmingWithoutASelectionChangesNothing) {
    Recorder recorder;
    SwitcherChoice choice = recorder.Make(L"alice");
    // -1 writes nothing and restarts nothing, yet still closes the dialog.
    EXPECT_EQ(choice.Confirm(-1, nullptr), SwitcherChoice::Outcome::Close);
    EXPECT_TRUE(recorder.written.empty());
    EXPECT_EQ(recorder.restarts, 0);
}

}  // namespace

/*
 * Drives ExportDialog end to end with jobs given as lambdas, while a DialogDismisser watches the
 * live dialog and presses its buttons; the checks cover what Run returns, the outcome, the final
 * text and the progress bar. The file-level factories are tested too: the save dialog is replaced
 * through its seam, and the dismisser answers the replace question.
 */
#include "ExportDialog.h"

#include <gtest/gtest.h>

#include <atomic>

#include "DialogDismisser.h"
#include "OptionsResources.h"
#include "SaveCsvDialog.h"
#include "TempDir.h"
#include "TestWindows.h"
#include "UiTesting.h"

namespace {

using winui::testing::DialogDismisser;

using winui::testing::DialogItemText;

// Clicks `button` once Ok is enabled (the job has returned), recording the
// text shown then.
DialogDismisser::Action WhenDone(int button, std::wstring& shown) {
    // Keeps returning Wait while Ok is disabled, so the text is read only after the job has
    // returned and the dialog shows how it ended.
    return [button, &shown](HWND dialog) {
        if (!IsWindowEnabled(GetDlgItem(dialog, IDOK))) return DialogDismisser::Step::Wait();
        shown = DialogItemText(dialog, IDC_EXPORT_TEXT);
        return DialogDismisser::Step::Command(button);
    };
}

// Each row is a job that posts its reports and returns an outcome. Ok or the close box must end
// the wait with 1 for Finished and 2 for Failed, whether the last report was 40, 100 or none at
// all.
TEST(ExportDialog, AJobThatReturnsEndsTheWaitWhateverItReported) {
    struct Row {
        const char* what;
        std::vector<int> reports;
        ExportOutcome outcome;
        int button;
        INT_PTR result;
        std::wstring text;
    } rows[] = {
        {"finished below 100, Ok", {0, 40}, ExportOutcome::Finished, IDOK, 1, L"Export has complited successfully."},
        {"no rows at all", {}, ExportOutcome::Finished, IDOK, 1, L"Export has complited successfully."},
        {"finished, then the close box", {0, 50, 100}, ExportOutcome::Finished, IDCANCEL, 1,
         L"Export has complited successfully."},
        {"failed", {0, 30}, ExportOutcome::Failed, IDOK, 2,
         L"The export failed: the file could not be written completely."},
    };
    for (const Row& row : rows) {
        std::wstring shown;
        DialogDismisser dismisser(WhenDone(row.button, shown));
        ExportDialog dialog([&](const CancelTest&, const ProgressReport& progress) {
            for (int value : row.reports) progress(value);
            return row.outcome;
        });
        EXPECT_EQ(dialog.Run(nullptr), row.result) << row.what;
        EXPECT_EQ(dialog.Outcome(), row.outcome) << row.what;
        EXPECT_EQ(shown, row.text) << row.what;
        EXPECT_FALSE(dismisser.GaveUp()) << row.what;
    }
}

// The job posts 250 and then blocks until the dismisser has seen 100%, so the clamped text and the
// bar position are checked while the job is still running.
TEST(ExportDialog, ProgressShowsThePercentageAndAboveHundredAsHundred) {
    std::vector<std::wstring> texts;
    std::atomic<bool> release{false};
    DialogDismisser dismisser([&](HWND dialog) {
        const std::wstring text = DialogItemText(dialog, IDC_EXPORT_TEXT);
        // Records each distinct text in the order shown, so the last entry is the text left once
        // the job has returned.
        if (texts.empty() || texts.back() != text) texts.push_back(text);
        if (text == L"100%") {
            EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_EXPORT_PROGRESS, PBM_GETPOS, 0, 0), 100);
            release = true;
        }
        if (!IsWindowEnabled(GetDlgItem(dialog, IDOK))) return DialogDismisser::Step::Wait();
        return DialogDismisser::Step::Command(IDOK);
    });
    ExportDialog dialog([&](const CancelTest&, const ProgressReport& progress) {
        progress(250);
        // At most 2000 waits of 5 ms, about 10 seconds, so a dialog that never shows 100% fails
        // the test instead of hanging it.
        for (int waited = 0; !release && waited < 10000; waited += 5) Sleep(5);
        return ExportOutcome::Finished;
    });
    EXPECT_EQ(dialog.Run(nullptr), 1);
    EXPECT_TRUE(release) << "the dialog never showed 100%";
    EXPECT_EQ(texts.back(), L"Export has complited successfully.");
}

// The dismisser cancels after three rows, and the job checks the cancel test before each row, so
// Run must end with 2 well short of 100000 rows.
TEST(ExportDialog, CancelStopsTheWorkerAndEndsWithTwo) {
    std::atomic<int> rows{0};
    DialogDismisser dismisser([&](HWND) {
        if (rows < 3) return DialogDismisser::Step::Wait();
        return DialogDismisser::Step::Command(IDCANCEL);
    });
    ExportDialog dialog([&](const CancelTest& cancelled, const ProgressReport& progress) {
        for (int row = 0; row < 100000; ++row) {
            if (cancelled()) return ExportOutcome::Cancelled;
            ++rows;
            progress(row / 1000);
            Sleep(2);
        }
        return ExportOutcome::Finished;
    });
    EXPECT_EQ(dialog.Run(nullptr), 2);
    EXPECT_EQ(dialog.Outcome(), ExportOutcome::Cancelled);
    EXPECT_LT(rows, 100000);
}

TEST(ExportDialog, TheSaveDialogIsOwnedAndDoesNotAskItself) {
    winui::testing::MapWindow window;
    ASSERT_TRUE(window.CreateTopLevel(L"history window", L"KelvarinExportTestWindow"));
    OPENFILENAMEW seen{};
    std::wstring offered;
    seams::SetSaveFileDialog([&](OPENFILENAMEW& parameters) {
        seen = parameters;
        offered = parameters.lpstrFile;
        wcscpy_s(parameters.lpstrFile, parameters.nMaxFile, L"C:\\out\\export");
        return true;
    });
    const auto chosen = ExportFileChooser(window.Handle())(L"Alice - 2017-July-5");
    // Cleared before the checks, so a failing ASSERT below does not leave the seam installed for
    // later tests.
    seams::SetSaveFileDialog(nullptr);
    EXPECT_EQ(seen.hwndOwner, window.Handle());
    EXPECT_EQ(offered, L"Alice - 2017-July-5");
    EXPECT_EQ(seen.Flags & OFN_OVERWRITEPROMPT, 0u);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, L"C:\\out\\export");
}

TEST(ExportDialog, AnExistingFileIsReplacedOnlyAfterYes) {
    testsupport::TempDir folder;
    const std::wstring path = folder.File(L"export.csv");
    // Cancel first, then Ok; the file is rewritten with known bytes each time, so the last check
    // shows whether Create replaced it.
    for (int answer : {IDCANCEL, IDOK}) {
        testsupport::WriteFileBytes(path, "keep me");
        std::wstring question;
        DialogDismisser dismisser([&](HWND dialog) {
            question = DialogItemText(dialog, IDC_QUESTION);
            return DialogDismisser::Step::Command(answer);
        });
        auto file = CsvFile::Create(path, ExportReplaceAsker(nullptr));
        EXPECT_EQ(file.has_value(), answer == IDOK);
        if (file) file->Close();
        EXPECT_NE(question.find(path), std::wstring::npos) << "asked by the final name";
        EXPECT_EQ(testsupport::ReadFileBytes(path) == "keep me", answer == IDCANCEL);
    }
}

}  // namespace

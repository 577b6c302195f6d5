/*
 * Answers the dialog once with each button, through a dismisser that reads the question text
 * before sending the command.
 */
#include "AskQuestionDialog.h"

#include <gtest/gtest.h>

#include "DialogDismisser.h"
#include "OptionsResources.h"
#include "UiTesting.h"

namespace {

using winui::testing::DialogDismisser;

TEST(AskQuestionDialog, ShowsTheQuestionAndAnswersYesOrNo) {
    struct Row {
        int button;
        INT_PTR answer;
    } rows[] = {{IDOK, 1}, {IDCANCEL, 2}};
    for (const Row& row : rows) {
        std::wstring shown;
        DialogDismisser dismisser([&](HWND dialog) {
            shown = winui::testing::DialogItemText(dialog, IDC_QUESTION);
            return DialogDismisser::Step::Command(row.button);
        });
        EXPECT_EQ(AskQuestionDialog(L"Replace it?").Ask(nullptr), row.answer);
        EXPECT_EQ(shown, L"Replace it?");
        // Seen() must equal this one-element list, so nothing else came up along the way.
        EXPECT_EQ(dismisser.Seen(), std::vector<std::wstring>{L"Kelvarin"});
    }
}

}  // namespace

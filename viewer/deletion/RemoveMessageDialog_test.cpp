/*
 * Drives ConfirmMessageDeletion through a table against an in-memory settings file. A dismisser
 * reads the question and the note from the shown dialog, optionally unticks the check box, and
 * presses the case's button.
 */
#include "RemoveMessageDialog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogDismisser.h"
#include "MemoryIniFile.h"
#include "UiTesting.h"
#include "ViewerWindowResources.h"

namespace {

using winui::testing::DialogDismisser;

using winui::testing::DialogItemText;

TEST(ConfirmMessageDeletion, AsksWhenSetOrBookmarkedAndSavesTheFlag) {
    struct Case {
        const char* name;
        const wchar_t* stored;  // null: absent
        std::vector<std::wstring> bookmarked;
        int button;          // 0: no dialog expected
        bool uncheck;        // untick "Always ask confirmation" before the button
        bool answer;
        const wchar_t* saved;
    };
    // An absent key shows the dialog and saves 1; in the last case a stored 0 still shows it
    // because a bookmark is passed, and 0 is saved back since the box stays as loaded.
    const Case cases[] = {
        {"asked by default, Delete", nullptr, {}, IDOK, false, true, L"1"},
        {"asked, Cancel", L"1", {}, IDCANCEL, false, false, L"1"},
        {"asked, stop asking", L"1", {}, IDOK, true, true, L"0"},
        {"switched off", L"0", {}, 0, false, true, L"0"},
        {"switched off but bookmarked", L"0", {L"first bookmark"}, IDCANCEL, false, false, L"0"},
    };
    for (const Case& c : cases) {
        testsupport::MemoryIniFile ini;
        if (c.stored) ini.WriteString(L"RemoveMessage", L"Show", c.stored);
        std::wstring question;
        std::wstring note;
        DialogDismisser dismisser([&](HWND dialog) {
            question = DialogItemText(dialog, IDC_REMOVE_QUESTION);
            note = DialogItemText(dialog, IDC_BOOKMARK_NOTE);
            if (c.uncheck) CheckDlgButton(dialog, IDC_ALWAYS_ASK, BST_UNCHECKED);
            return DialogDismisser::Step::Command(c.button);
        });
        EXPECT_EQ(ConfirmMessageDeletion(L"All selected messages will be deleted.", &c.bookmarked, ini), c.answer)
            << c.name;
        // A zero button means the dialog must never appear, so the dismisser sees no window.
        EXPECT_EQ(dismisser.Seen().size(), c.button ? 1u : 0u) << c.name;
        EXPECT_FALSE(dismisser.GaveUp()) << c.name;
        EXPECT_EQ(ini.Value(L"RemoveMessage", L"Show"), c.saved) << c.name;
        if (c.button) {
            EXPECT_EQ(question, L"All selected messages will be deleted.") << c.name;
            // The note's count is the bookmarked list's size: 0 in every case but the last.
            EXPECT_EQ(note, L"There are " + std::to_wstring(c.bookmarked.size()) +
                                L" bookmarked message(s) among the marked for deleting messages.")
                << c.name;
        }
    }
}

}  // namespace

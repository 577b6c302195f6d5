/*
 * Tests both panes against a top-level host that counts the messages they send. The filter pane
 * notifies on typed characters, Backspace, the mask check box and the clear button, but not on
 * Delete. The find pane stores its text and mask before each search, swallows the Enter character
 * and keeps its stored text when cleared. Widening a pane widens its edit and moves the arrow by
 * the same amount.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "FilterPane.h"
#include "FindPane.h"
#include "TestWindows.h"
#include "UiTesting.h"
#include "ViewerWindowResources.h"
#include "WindowMessages.h"

namespace {

using winui::Message;

// A top-level window that counts what the panes send it.
class PaneTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_host.CreateTopLevel(L"panes", L"KvPaneTestHost"));
        for (UINT message : {wm::WM_FILTER_MESSAGES, wm::WM_FIND_NEXT, wm::WM_FIND_PREV})
            m_host.map.On(message, [this, message](Message&) {
                ++m_received[message];
                return LRESULT{1};
            });
    }
    int Received(UINT message) { return m_received[message]; }
    static std::wstring Text(HWND dialog) { return winui::testing::DialogItemText(dialog, IDC_PANE_EDIT); }

    winui::testing::MapWindow m_host;
    std::map<UINT, int> m_received;
};

TEST_F(PaneTest, FilterRunsOnEveryTypedCharacterButNotOnDelete) {
    FilterPane pane;
    ASSERT_TRUE(pane.Create(m_host.Handle()));
    HWND edit = GetDlgItem(pane.Handle(), IDC_PANE_EDIT);

    // Each typed character, sent straight to the edit, must filter once and leave the text
    // readable through GetFilterText.
    SendMessageW(edit, WM_CHAR, L'a', 1);
    EXPECT_EQ(Received(wm::WM_FILTER_MESSAGES), 1);
    EXPECT_EQ(pane.GetFilterText(), L"a");
    SendMessageW(edit, WM_CHAR, VK_BACK, 1);
    EXPECT_EQ(Received(wm::WM_FILTER_MESSAGES), 2);
    EXPECT_EQ(pane.GetFilterText(), L"");

    // With the caret at 0, the Delete key-down removes the x; Delete types no character, so the
    // count stays at 2.
    SetWindowTextW(edit, L"xy");
    SendMessageW(edit, EM_SETSEL, 0, 0);
    SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(pane.GetFilterText(), L"y") << "the edit deleted a character";
    EXPECT_EQ(Received(wm::WM_FILTER_MESSAGES), 2) << "without filtering";

    // A button down and up at (2, 2), inside the check box, make a click, which must notify a
    // third time.
    SendMessageW(GetDlgItem(pane.Handle(), IDC_USE_MASK), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(GetDlgItem(pane.Handle(), IDC_USE_MASK), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(Received(wm::WM_FILTER_MESSAGES), 3);

    SendMessageW(pane.Handle(), WM_COMMAND, MAKEWPARAM(IDC_PANE_CLEAR, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(pane.Handle(), IDC_PANE_CLEAR)));
    EXPECT_EQ(pane.GetFilterText(), L"");
    EXPECT_EQ(Received(wm::WM_FILTER_MESSAGES), 4);
}

TEST_F(PaneTest, FindStoresTextAndMaskAndSearchesByButtonOrEnter) {
    FindPane pane;
    ASSERT_TRUE(pane.Create(m_host.Handle()));
    HWND edit = GetDlgItem(pane.Handle(), IDC_PANE_EDIT);
    SetWindowTextW(edit, L"a*b");

    // The key-down runs the search; the '\r' character that follows is swallowed, so the edit
    // keeps "a*b".
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    SendMessageW(edit, WM_CHAR, L'\r', 1);
    EXPECT_EQ(Received(wm::WM_FIND_NEXT), 1);
    EXPECT_EQ(pane.GetFindText(), L"a*b");
    EXPECT_FALSE(pane.UseMask());
    EXPECT_EQ(Text(pane.Handle()), L"a*b") << "Enter typed nothing";

    CheckDlgButton(pane.Handle(), IDC_USE_MASK, BST_CHECKED);
    // 150 characters go into the edit; the stored text keeps only the first 99.
    SetWindowTextW(edit, std::wstring(150, L'x').c_str());
    SendMessageW(pane.Handle(), WM_COMMAND, MAKEWPARAM(IDC_FIND_PREVIOUS, BN_CLICKED), 0);
    EXPECT_EQ(Received(wm::WM_FIND_PREV), 1);
    EXPECT_TRUE(pane.UseMask());
    EXPECT_EQ(pane.GetFindText(), std::wstring(99, L'x'));

    // Clearing searches nothing and keeps the stored text.
    SendMessageW(pane.Handle(), WM_COMMAND, MAKEWPARAM(IDC_PANE_CLEAR, BN_CLICKED), 0);
    EXPECT_EQ(Text(pane.Handle()), L"");
    EXPECT_EQ(Received(wm::WM_FIND_NEXT) + Received(wm::WM_FIND_PREV), 2);
    EXPECT_EQ(pane.GetFindText(), std::wstring(99, L'x'));
}

TEST_F(PaneTest, TheEditTakesTheExtraWidth) {
    FindPane pane;
    ASSERT_TRUE(pane.Create(m_host.Handle()));
    RECT before{};
    GetWindowRect(GetDlgItem(pane.Handle(), IDC_PANE_EDIT), &before);
    RECT arrowBefore{};
    GetWindowRect(GetDlgItem(pane.Handle(), IDC_FIND_NEXT), &arrowBefore);
    RECT client{};
    GetClientRect(pane.Handle(), &client);
    // Widening the client by 200 pixels sends WM_SIZE, whose width PaneLayout::Apply compares with
    // the captured template width.
    SetWindowPos(pane.Handle(), nullptr, 0, 0, client.right + 200, client.bottom, SWP_NOMOVE | SWP_NOZORDER);
    RECT after{};
    GetWindowRect(GetDlgItem(pane.Handle(), IDC_PANE_EDIT), &after);
    RECT arrowAfter{};
    GetWindowRect(GetDlgItem(pane.Handle(), IDC_FIND_NEXT), &arrowAfter);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 200);
    EXPECT_EQ(arrowAfter.left, arrowBefore.left + 200);
}

}  // namespace

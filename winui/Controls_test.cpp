/*
 * Checks the control wrappers against the real common controls. Each test creates one or more
 * controls as children of a top-level window made in SetUp, drives them through the wrapper calls
 * and reads the results back. The numbers passed as ids and data are only compared with what the
 * wrappers return, so any change in how a wrapper fills its structure or mask shows up as a wrong
 * item, text or state.
 */
#include <gtest/gtest.h>

#include "BarControls.h"
#include "ListViewControl.h"
#include "RichEditControl.h"
#include "SimpleControls.h"
#include "TestWindows.h"
#include "TreeViewControl.h"

// The thin wrappers on real controls: each call reaches the control with the
// structure and masks it expects.
namespace {

using winui::testing::MapWindow;

struct ControlsFixture : ::testing::Test {
    MapWindow parent;
    void SetUp() override {
        // These flags must cover every class the tests create: tree view, list view, toolbar and
        // status bar, rebar and progress bar.
        INITCOMMONCONTROLSEX init{sizeof(init), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                                    ICC_COOL_CLASSES | ICC_PROGRESS_CLASS};
        ASSERT_TRUE(InitCommonControlsEx(&init));
        ASSERT_TRUE(parent.CreateTopLevel());
    }
    // A 300 by 200 rectangle at the parent's origin, used as the size of most controls.
    RECT Box() const { return {0, 0, 300, 200}; }
};

TEST_F(ControlsFixture, TreeViewItemsTextDataAndNavigation) {
    winui::TreeViewControl tree;
    const RECT box = Box();
    ASSERT_TRUE(tree.Create(WC_TREEVIEWW, parent.Handle(), WS_CHILD | WS_VISIBLE | TVS_HASLINES, 0, &box, 116));
    HTREEITEM group = tree.InsertItem(nullptr, nullptr, L"Recent Users", -1, -1, 7);
    const std::wstring longName(600, L'x');
    // The 600-character name is longer than the wrapper's first text buffer, so ItemText must read
    // it in a larger one.
    HTREEITEM user = tree.InsertItem(group, nullptr, longName, -1, -1, 8);
    ASSERT_TRUE(group && user);
    EXPECT_EQ(tree.Count(), 2u);
    EXPECT_EQ(tree.Root(), group);
    EXPECT_EQ(tree.Child(group), user);
    EXPECT_EQ(tree.Parent(user), group);
    EXPECT_EQ(tree.ItemText(user), longName) << "longer than the first buffer";
    EXPECT_EQ(tree.ItemData(user), 8);
    EXPECT_TRUE(tree.SetItemData(user, 9));
    EXPECT_EQ(tree.ItemData(user), 9);
    EXPECT_TRUE(tree.SetItemText(group, L"Users"));
    EXPECT_EQ(tree.ItemText(group), L"Users");
    // The group has to be expanded before its child is reached by the visible-item walk below.
    tree.Expand(group);
    EXPECT_TRUE(tree.Select(user));
    EXPECT_EQ(tree.Caret(), user);
    EXPECT_TRUE(tree.ItemState(user, TVIS_SELECTED) & TVIS_SELECTED);
    RECT text{}, line{};
    ASSERT_TRUE(tree.ItemRect(group, text, true));
    ASSERT_TRUE(tree.ItemRect(group, line, false));
    // The label-only rectangle lies inside the whole-line rectangle, so its left edge cannot come
    // first.
    EXPECT_LE(line.left, text.left);
    // A point one pixel inside the label rectangle must hit the group item.
    EXPECT_EQ(tree.HitTest({text.left + 1, text.top + 1}), group);
    EXPECT_EQ(tree.NextVisible(tree.FirstVisible()), user);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.Count(), 0u);
}

TEST_F(ControlsFixture, ListViewItemsChecksAndSelection) {
    winui::ListViewControl list;
    const RECT box = Box();
    ASSERT_TRUE(list.Create(WC_LISTVIEWW, parent.Handle(), WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER,
                            0, &box, 1005));
    // Check boxes must be turned on before SetChecked and IsChecked mean anything.
    list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list.InsertColumn(0, L"", 100), 0);
    EXPECT_EQ(list.InsertItem(0, L"alice", 11), 0);
    EXPECT_EQ(list.InsertItem(1, L"bob", 12), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ItemText(1), L"bob");
    EXPECT_EQ(list.ItemData(0), 11);
    list.SetChecked(1, true);
    EXPECT_TRUE(list.IsChecked(1));
    EXPECT_FALSE(list.IsChecked(0));
    list.SetChecked(1, false);
    EXPECT_FALSE(list.IsChecked(1));
    // No row is selected yet, so the answer is -1.
    EXPECT_EQ(list.Selected(), -1);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.Selected(), 1);
}

TEST_F(ControlsFixture, SmallControls) {
    const RECT box = Box();
    winui::ButtonControl check;
    ASSERT_TRUE(check.Create(L"BUTTON", parent.Handle(), WS_CHILD | BS_AUTOCHECKBOX, 0, &box, 1018, L"Use mask"));
    EXPECT_FALSE(check.IsChecked());
    // Click acts as a user click, so the automatic check box toggles its own state.
    check.Click();
    EXPECT_TRUE(check.IsChecked());
    check.SetChecked(false);
    EXPECT_FALSE(check.IsChecked());
    EXPECT_EQ(check.Text(), L"Use mask");

    winui::ListBoxControl styles;
    ASSERT_TRUE(styles.Create(L"LISTBOX", parent.Handle(), WS_CHILD | LBS_NOTIFY, 0, &box, 1020));
    // AddString returns the new index, and the second argument is stored as item data, read back
    // below.
    EXPECT_EQ(styles.AddString(L"Incoming", 4), 0);
    EXPECT_EQ(styles.AddString(L"Outgoing", 5), 1);
    styles.Select(1);
    EXPECT_EQ(styles.Selected(), 1);
    EXPECT_EQ(styles.ItemData(1), 5);
    EXPECT_EQ(styles.ItemText(0), L"Incoming");

    winui::ProgressBarControl progress;
    ASSERT_TRUE(progress.Create(PROGRESS_CLASSW, parent.Handle(), WS_CHILD | PBS_SMOOTH, 0, &box));
    progress.SetRange(0, 5);
    progress.SetPosition(2);
    progress.Step();
    EXPECT_EQ(progress.Position(), 3);

    winui::StatusBarControl status;
    // With no rect, the status bar sizes and places itself within the parent.
    ASSERT_TRUE(status.Create(STATUSCLASSNAMEW, parent.Handle(), WS_CHILD | WS_VISIBLE, 0, nullptr, 0xE801));
    EXPECT_TRUE(status.SetPartText(0, L"3 items in history, "));
    EXPECT_EQ(status.PartText(0), L"3 items in history, ");

    winui::EditControl edit;
    ASSERT_TRUE(edit.Create(L"EDIT", parent.Handle(), WS_CHILD, 0, &box, 1000));
    // With a limit of 3, the fourth character is dropped.
    edit.SetLimit(3);
    SendMessageW(edit.Handle(), WM_CHAR, 'a', 0);
    SendMessageW(edit.Handle(), WM_CHAR, 'b', 0);
    SendMessageW(edit.Handle(), WM_CHAR, 'c', 0);
    SendMessageW(edit.Handle(), WM_CHAR, 'd', 0);
    EXPECT_EQ(edit.Text(), L"abc") << "typing stops at the limit";
}

TEST_F(ControlsFixture, ToolBarButtonsInARebarBand) {
    winui::ReBarControl rebar;
    ASSERT_TRUE(rebar.Create(REBARCLASSNAMEW, parent.Handle(),
                             WS_CHILD | WS_VISIBLE | RBS_VARHEIGHT | RBS_AUTOSIZE | CCS_NODIVIDER, 0, nullptr,
                             0xE800));
    winui::ToolBarControl bar;
    RECT box{0, 0, 100, 100};
    // The toolbar is a child of the rebar; CCS_NOPARENTALIGN and CCS_NORESIZE stop it from sizing
    // itself, so the band controls its size.
    ASSERT_TRUE(bar.CreateToolBar(rebar.Handle(),
                                  WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS |
                                      CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE,
                                  0xE800, &box));
    // Read, add one bit and write back, so the other extended style bits are kept.
    bar.SetExtendedStyle(bar.ExtendedStyle() | TBSTYLE_EX_MIXEDBUTTONS);
    EXPECT_TRUE(bar.ExtendedStyle() & TBSTYLE_EX_MIXEDBUTTONS);
    const int text = bar.AddString(L"Navigation(Ctrl+N)");
    EXPECT_GE(text, 0);
    // -1 appends this button, and text is the string index returned by AddString.
    EXPECT_TRUE(bar.InsertButton(-1, I_IMAGENONE, 0x800C, TBSTATE_ENABLED, BTNS_AUTOSIZE, text));
    EXPECT_TRUE(bar.InsertButton(0, I_IMAGENONE, 0x800F, TBSTATE_ENABLED, BTNS_AUTOSIZE, -1));
    EXPECT_EQ(bar.ButtonCount(), 2);
    // Inserting at 0 put the second button ahead of the appended one.
    EXPECT_EQ(SendMessageW(bar.Handle(), TB_COMMANDTOINDEX, 0x800F, 0), 0) << "inserted first";
    bar.Check(0x800C, true);
    EXPECT_TRUE(bar.IsChecked(0x800C));
    bar.EnableButton(0x800F, false);
    EXPECT_FALSE(bar.IsEnabled(0x800F));
    // Index 0 now holds the 0x800F button, so the 0x800C button is the one left.
    EXPECT_TRUE(bar.DeleteButton(0));
    EXPECT_EQ(bar.ButtonCount(), 1);

    // The band holds the toolbar with a width of 120 and a minimum child height of 22.
    ASSERT_TRUE(rebar.AddBand(bar.Handle(), RBBS_CHILDEDGE | RBBS_GRIPPERALWAYS, 120, 22));
    EXPECT_EQ(rebar.BandCount(), 1);
    // Swaps one gripper flag for the other and keeps the band's remaining style bits.
    EXPECT_TRUE(rebar.SetBandStyle(0, (rebar.BandStyle(0) & ~RBBS_GRIPPERALWAYS) | RBBS_NOGRIPPER));
    EXPECT_EQ(rebar.BandStyle(0) & (RBBS_GRIPPERALWAYS | RBBS_NOGRIPPER), static_cast<UINT>(RBBS_NOGRIPPER));
    EXPECT_TRUE(rebar.ShowBand(0, false));
    EXPECT_TRUE(rebar.ShowBand(0, true));
}

TEST_F(ControlsFixture, RichEditSelectionText) {
    winui::RichEditControl viewer;
    const RECT box = Box();
    ASSERT_TRUE(viewer.CreateRichEdit(parent.Handle(), WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, &box));
    viewer.SetText(L"Incoming message");
    viewer.SetReadOnly(true);
    // "Incoming " takes indexes 0 to 8, so the range 9 to 16 covers exactly "message".
    viewer.Select(9, 16);
    EXPECT_EQ(viewer.SelectedText(), L"message");
    // An empty range selects nothing, giving an empty string.
    viewer.Select(3, 3);
    EXPECT_EQ(viewer.SelectedText(), L"");
}

}  // namespace

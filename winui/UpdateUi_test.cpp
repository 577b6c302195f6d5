/*
 * Tests show when command states reach controls. Tool-bar buttons change only when UpdateToolBars
 * runs, and without `all` only for states that changed since the last push. Popup items are set
 * while their menu opens, through UpdateUi's map chained into the owner window, and the owner's
 * own handler still runs. The last test checks that PopupMenu posts the chosen command to its
 * owner instead of sending it.
 */
#include "UpdateUi.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "BarControls.h"
#include "PopupMenu.h"
#include "TestWindows.h"
#include "UiTesting.h"

namespace {

using winui::UpdateUi;

TEST(UpdateUi, ToolBarButtonsFollowTheStateWhenUpdated) {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_BAR_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&init));
    winui::testing::MapWindow parent;
    ASSERT_TRUE(parent.CreateTopLevel());
    winui::ToolBarControl toolBar;
    const RECT box{0, 0, 100, 30};
    ASSERT_TRUE(toolBar.CreateToolBar(parent.Handle(), WS_CHILD | CCS_NORESIZE, 0, &box));
    // Both buttons start enabled and unchecked. Command 119 gets a state but has no button, so
    // pushing its state finds nothing on the bar.
    for (UINT command : {0x800Cu, 113u}) toolBar.InsertButton(-1, I_IMAGENONE, command, TBSTATE_ENABLED, BTNS_BUTTON, -1);
    HWND bar = toolBar.Handle();

    UpdateUi ui;
    ui.Add(0x800C, UpdateUi::TOOL_BAR);
    ui.Add(113, UpdateUi::TOOL_BAR);
    ui.Add(119, UpdateUi::TOOL_BAR);  // on no bar: ignored
    ui.AddToolBar(bar);
    ui.SetCheck(0x800C, true);
    ui.Enable(113, false);
    ui.SetCheck(119, true);
    // SetCheck only records the state; the button keeps its inserted look until UpdateToolBars
    // pushes it.
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONCHECKED, 0x800C, 0)) << "nothing pushed before the update";
    ui.UpdateToolBars();
    EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONCHECKED, 0x800C, 0));
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONENABLED, 113, 0));
    EXPECT_TRUE(ui.IsChecked(0x800C));
    // An id that was never added answers unchecked instead of failing.
    EXPECT_FALSE(ui.IsChecked(4242)) << "unknown command";

    // A state that did not change is not pushed again: a button changed
    // behind the state's back keeps its look until the next real change.
    SendMessageW(bar, TB_CHECKBUTTON, 0x800C, FALSE);
    // The recorded check of 0x800C did not change after the last push, so a plain update leaves
    // the button unchecked behind its back. Only the `all` update below restores it.
    ui.UpdateToolBars();
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONCHECKED, 0x800C, 0));
    ui.UpdateToolBars(true);
    EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONCHECKED, 0x800C, 0));
}

TEST(UpdateUi, PopupMenuItemsAreSetWhenTheMenuOpens) {
    UpdateUi ui;
    ui.Add(0x801A, UpdateUi::MENU_POPUP);
    ui.Add(0x801B, UpdateUi::MENU_POPUP);
    ui.Add(0x801C, UpdateUi::TOOL_BAR);  // not a menu item of ours
    ui.SetCheck(0x801A, true);
    ui.Enable(0x801B, false);
    ui.SetCheck(0x801C, true);

    winui::testing::MapWindow owner;
    int passedOn = 0;
    // The owner's map chains UpdateUi's map and also has its own WM_INITMENUPOPUP entry. passedOn
    // shows that both run when the menu opens.
    owner.map.Chain(ui.Map()).On(WM_INITMENUPOPUP, [&](winui::Message&) -> LRESULT { return ++passedOn, 0; });
    ASSERT_TRUE(owner.CreateTopLevel());

    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 0x801A, L"Checked");
    AppendMenuW(menu, MF_STRING, 0x801B, L"Disabled");
    AppendMenuW(menu, MF_STRING, 0x801C, L"Tool-bar only");
    // The picker stands in for real tracking. It snapshots the items as they are shown, after
    // WM_INITMENUPOPUP has set them, and chooses 0x801A.
    winui::testing::PopupMenuPicker picker(0x801A);
    // With TPM_RETURNCMD the chosen id comes back as the call's result.
    EXPECT_EQ(winui::TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, owner.Handle()), 0x801Au);
    ASSERT_EQ(picker.Shown().size(), 1u);
    const auto items = picker.Shown()[0];
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].checked && items[0].enabled);
    EXPECT_TRUE(!items[1].checked && !items[1].enabled);
    // 0x801C is of kind TOOL_BAR only, so its checked state is not applied to the menu item.
    EXPECT_FALSE(items[2].checked) << "a tool-bar state does not reach menus";
    EXPECT_EQ(passedOn, 1) << "the owner's own handler still sees the message";
    DestroyMenu(menu);
}

TEST(PopupMenu, ChosenCommandReachesTheOwnerAfterTheCall) {
    winui::testing::MapWindow owner;
    std::vector<UINT> commands;
    owner.map.On(WM_COMMAND, [&](winui::Message& m) -> LRESULT { return commands.push_back(m.CommandId()), 0; });
    ASSERT_TRUE(owner.CreateMessageOnly());
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 32821, L"Exit");
    {
        winui::testing::PopupMenuPicker picker(32821);
        EXPECT_TRUE(winui::TrackPopupMenu(menu, 0, 0, 0, owner.Handle()));
        // Without TPM_RETURNCMD the call only answers success, and WM_COMMAND arrives once the
        // queue is pumped.
        EXPECT_TRUE(commands.empty()) << "posted, as the real menu does";
        EXPECT_TRUE(winui::testing::PumpUntil([&] { return !commands.empty(); }));
        EXPECT_EQ(commands, std::vector<UINT>{32821});
    }
    {
        // A picker that answers 0 chooses nothing, so the call answers false.
        winui::testing::PopupMenuPicker none(0u);
        EXPECT_FALSE(winui::TrackPopupMenu(menu, 0, 0, 0, owner.Handle()));
    }
    DestroyMenu(menu);
}

}  // namespace

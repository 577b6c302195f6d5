/*
 * Checks that the close button reports its container to the parent and that a client window is
 * laid out under the title.
 */
#include "PaneContainer.h"

#include <gtest/gtest.h>

#include "TestWindows.h"

namespace {

using winui::PaneContainer;
using winui::testing::MapWindow;

TEST(PaneContainer, CloseButtonTellsTheParentWhichContainerClosed) {
    MapWindow parent;
    HWND closedContainer = nullptr;
    int closes = 0;
    // Hides the container named in lParam, as a parent is meant to.
    parent.map.OnCommand(PaneContainer::PANE_CLOSE, [&](winui::Message& m) -> LRESULT {
        ++closes;
        closedContainer = m.CommandControl();
        ShowWindow(closedContainer, SW_HIDE);
        return 0;
    });
    ASSERT_TRUE(parent.CreateTopLevel());
    ShowWindow(parent.Handle(), SW_SHOW);
    PaneContainer pane;
    RECT rect{0, 0, 300, 200};
    ASSERT_TRUE(pane.Create(parent.Handle(), L"GridPane ", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, &rect));
    ASSERT_TRUE(pane.CloseButton());
    EXPECT_EQ(GetDlgCtrlID(pane.CloseButton()), 0xE152);

    // BM_CLICK makes the button send its WM_COMMAND to the container, which passes it on to the
    // parent as PANE_CLOSE.
    SendMessageW(pane.CloseButton(), BM_CLICK, 0, 0);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(closedContainer, pane.Handle());
    EXPECT_FALSE(IsWindowVisible(pane.Handle()));
}

TEST(PaneContainer, ClientSitsBelowTheTitle) {
    MapWindow parent;
    ASSERT_TRUE(parent.CreateTopLevel());
    PaneContainer pane;
    RECT rect{0, 0, 300, 200};
    ASSERT_TRUE(pane.Create(parent.Handle(), L"Pane", WS_CHILD | WS_VISIBLE, &rect));
    MapWindow client;
    winui::WindowClassTraits traits;
    traits.name = L"WinuiTestPaneClient";
    // Created under the parent, so SetClient has to reparent it.
    ASSERT_TRUE(client.Create(traits, parent.Handle(), L"", WS_CHILD | WS_VISIBLE));
    pane.SetClient(client.Handle());
    EXPECT_EQ(GetParent(client.Handle()), pane.Handle());
    RECT placed{};
    GetWindowRect(client.Handle(), &placed);
    // Converts screen coordinates to the pane's client coordinates; the pane has no border, so its
    // client area is the 300 by 200 rect.
    MapWindowPoints(nullptr, pane.Handle(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_GT(pane.TitleHeight(), 0);
    EXPECT_EQ(placed.top, pane.TitleHeight());
    EXPECT_EQ(placed.bottom, 200);
    EXPECT_EQ(placed.right, 300);
}

}  // namespace

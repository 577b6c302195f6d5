/*
 * Checks that a tree view's custom-draw stages reach a CustomDraw subclass when the parent
 * reflects notifications, and that stages without an override answer CDRF_DODEFAULT, even an
 * unknown one.
 */
#include "CustomDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TestWindows.h"
#include "TreeViewControl.h"

namespace {

using winui::Message;
using winui::testing::MapWindow;

// A tree of ours that draws its items' colours itself, as the multi-select
// tree does, through the notifications its parent reflects back.
class DrawnTree : public MapWindow, public winui::CustomDraw {
public:
    std::vector<DWORD> stages;
    DrawnTree() { AddReflectedTo(map); }

protected:
    DWORD OnPrePaint(NMCUSTOMDRAW& draw) override {
        stages.push_back(draw.dwDrawStage);
        // Returning CDRF_NOTIFYITEMDRAW asks the control for the per-item stages; without it
        // OnItemPrePaint would never run.
        return CDRF_NOTIFYITEMDRAW;
    }
    DWORD OnItemPrePaint(NMCUSTOMDRAW& draw) override {
        stages.push_back(draw.dwDrawStage);
        // A tree view's custom-draw structure is an NMTVCUSTOMDRAW that begins with the
        // NMCUSTOMDRAW, so the cast reaches clrText; CDRF_NEWFONT makes the control use the
        // changed colour.
        reinterpret_cast<NMTVCUSTOMDRAW&>(draw).clrText = RGB(255, 0, 0);
        return CDRF_NEWFONT;
    }
};

TEST(CustomDraw, StagesReachTheOverridesOfTheControlThroughReflection) {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_TREEVIEW_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&init));
    MapWindow parent;
    // Without reflection the tree's NM_CUSTOMDRAW would stay with the parent, and the tree's
    // overrides would never see it.
    parent.map.ReflectNotifications();
    ASSERT_TRUE(parent.CreateTopLevel());
    ShowWindow(parent.Handle(), SW_SHOW);

    DrawnTree tree;
    winui::WindowClassTraits traits;
    traits.name = L"WinuiTestDrawnTree";
    traits.baseClass = WC_TREEVIEWW;
    RECT box{0, 0, 200, 150};
    ASSERT_TRUE(tree.Create(traits, parent.Handle(), L"", WS_CHILD | WS_VISIBLE, 0, &box, 115));
    winui::TreeViewControl control(tree.Handle());
    control.InsertItem(nullptr, nullptr, L"one");
    control.InsertItem(nullptr, nullptr, L"two");
    InvalidateRect(tree.Handle(), nullptr, TRUE);
    // UpdateWindow paints synchronously, so the stages are recorded before the assertions read
    // them.
    UpdateWindow(tree.Handle());

    ASSERT_FALSE(tree.stages.empty()) << "no custom draw reached the tree";
    EXPECT_EQ(tree.stages.front(), static_cast<DWORD>(CDDS_PREPAINT));
    const auto items = std::count(tree.stages.begin(), tree.stages.end(), static_cast<DWORD>(CDDS_ITEMPREPAINT));
    EXPECT_EQ(items, 2) << "one item stage per visible item";
}

TEST(CustomDraw, StagesWithoutAnOverrideDrawByDefault) {
    struct Plain : winui::CustomDraw {};
    Plain plain;
    NMCUSTOMDRAW draw{};
    // 0x12345 matches no case and so takes the default branch.
    const DWORD stages[] = {CDDS_PREPAINT, CDDS_ITEMPOSTPAINT, CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0x12345};
    for (DWORD stage : stages) {
        draw.dwDrawStage = stage;
        EXPECT_EQ(plain.OnCustomDraw(draw), CDRF_DODEFAULT) << stage;
    }
}

}  // namespace

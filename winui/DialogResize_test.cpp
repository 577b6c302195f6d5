/*
 * Tests ApplyXRule on a fixed rectangle for each rule, including shrinking and the zero-width
 * clamp. It then widens a real modeless dialog whose WM_SIZE handler applies its rules, and checks
 * where its controls land.
 */
#include "DialogResize.h"

#include <gtest/gtest.h>

#include "Dialog.h"
#include "TestWindows.h"
#include "WinuiTestResources.h"

namespace {

using winui::XRule;

TEST(DialogResize, RulesMoveOnlyAlongX) {
    const RECT control{10, 5, 40, 19};
    struct Case {
        const char* name;
        XRule rule;
        int extra;
        RECT expected;
    };
    // The control spans x 10..40. With extra 50, growth gives right 90 and a move gives 60..90.
    // With -20 it shrinks to 10..20. With -100, right would be -60 and is clamped to left, 10.
    const Case cases[] = {
        {"stays", XRule::Stay, 50, {10, 5, 40, 19}},
        {"grows", XRule::GrowX, 50, {10, 5, 90, 19}},
        {"moves", XRule::MoveX, 50, {60, 5, 90, 19}},
        {"shrinks", XRule::GrowX, -20, {10, 5, 20, 19}},
        {"never below no width", XRule::GrowX, -100, {10, 5, 10, 19}},
        {"moves left", XRule::MoveX, -5, {5, 5, 35, 19}},
    };
    for (const auto& c : cases) {
        const RECT got = winui::ApplyXRule(control, c.rule, c.extra);
        EXPECT_EQ(got.left, c.expected.left) << c.name;
        EXPECT_EQ(got.top, c.expected.top) << c.name;
        EXPECT_EQ(got.right, c.expected.right) << c.name;
        EXPECT_EQ(got.bottom, c.expected.bottom) << c.name;
    }
}

class ResizedPane : public winui::Dialog {
public:
    winui::DialogResize resize;
    winui::MessageMap map;
    ResizedPane() {
        map.On(WM_INITDIALOG, [this](winui::Message& m) -> LRESULT {
            // Init runs at WM_INITDIALOG, so the recorded width and rectangles are the template's,
            // before any resize.
            resize.Init(m.window, {{IDC_TEST_CLEAR, XRule::Stay},
                                   {IDC_TEST_EDIT, XRule::GrowX},
                                   {IDC_TEST_MASK, XRule::MoveX},
                                   {IDC_TEST_PREV, XRule::MoveX},
                                   {IDC_TEST_NEXT, XRule::MoveX}});
            return TRUE;
        });
        // The comma expression calls Apply and then yields 0 as the handler's result.
        map.On(WM_SIZE, [this](winui::Message&) -> LRESULT { return resize.Apply(), 0; });
    }

protected:
    bool ProcessMessage(winui::Message& message) override { return map.Dispatch(message); }
};

// Gives a control's rectangle in the dialog's client coordinates, the same frame Init records, so
// values from before and after a resize compare directly.
RECT InDialog(HWND dialog, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST(DialogResize, PaneDialogGivesItsExtraWidthToTheEdit) {
    winui::testing::MapWindow parent;
    ASSERT_TRUE(parent.CreateTopLevel());
    ResizedPane pane;
    HWND dialog = pane.CreateModeless(parent.Handle(), IDD_TEST_RESIZE);
    ASSERT_TRUE(dialog);
    const RECT clear = InDialog(dialog, IDC_TEST_CLEAR), edit = InDialog(dialog, IDC_TEST_EDIT),
               next = InDialog(dialog, IDC_TEST_NEXT);
    RECT size{};
    GetWindowRect(dialog, &size);
    // The frame border does not change, so 120 more window width is 120 more client width. The
    // resize delivers WM_SIZE before SetWindowPos returns, so Apply has run by the checks.
    SetWindowPos(dialog, nullptr, 0, 0, size.right - size.left + 120, size.bottom - size.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(InDialog(dialog, IDC_TEST_CLEAR).left, clear.left);
    EXPECT_EQ(InDialog(dialog, IDC_TEST_EDIT).left, edit.left);
    EXPECT_EQ(InDialog(dialog, IDC_TEST_EDIT).right, edit.right + 120);
    EXPECT_EQ(InDialog(dialog, IDC_TEST_NEXT).left, next.left + 120);
    EXPECT_EQ(InDialog(dialog, IDC_TEST_NEXT).top, next.top);
}

}  // namespace

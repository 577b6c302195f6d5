/*
 * Runs real modal and modeless dialogs from the test resources and checks where they are placed,
 * how they end, how they fail and how commands are routed. A DialogDismisser closes modal windows
 * that the test would otherwise wait on.
 */
#include "Dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "DialogDismisser.h"
#include "TestWindows.h"
#include "UiTesting.h"
#include "WinuiTestResources.h"

namespace {

using winui::Message;
using winui::testing::DialogDismisser;

class TestDialog : public winui::Dialog {
public:
    winui::MessageMap map;
    RECT placedAt{};
    TestDialog() {
        map.On(WM_INITDIALOG, [this](Message& m) -> LRESULT {
            // Recorded at WM_INITDIALOG, after DialogProc has already centred the modal dialog,
            // because centring happens before the message is routed.
            GetWindowRect(m.window, &placedAt);
            return TRUE;
        });
        map.OnCommand(IDOK, [this](Message&) -> LRESULT {
            End(IDOK);
            return 0;
        });
    }

protected:
    bool ProcessMessage(Message& message) override { return map.Dispatch(message); }
};

POINT CentreOf(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST(Dialog, ModalDialogIsCentredOnItsOwnerAndEndedByTheDismisser) {
    winui::testing::MapWindow owner;
    ASSERT_TRUE(owner.CreateTopLevel());
    ShowWindow(owner.Handle(), SW_SHOW);
    TestDialog dialog;
    DialogDismisser dismisser([](HWND) { return DialogDismisser::Step::Command(IDOK); });
    EXPECT_EQ(dialog.RunModal(owner.Handle(), IDD_TEST_MODAL), IDOK);
    EXPECT_EQ(dismisser.Seen(), std::vector<std::wstring>{L"Modal test"});
    EXPECT_FALSE(dismisser.GaveUp());

    RECT ownerRect{};
    GetWindowRect(owner.Handle(), &ownerRect);
    const POINT dialogCentre = CentreOf(dialog.placedAt), ownerCentre = CentreOf(ownerRect);
    // Halving odd widths and heights in integers can leave the two centres one pixel apart.
    EXPECT_LE(std::abs(dialogCentre.x - ownerCentre.x), 1);
    EXPECT_LE(std::abs(dialogCentre.y - ownerCentre.y), 1);
    // The window is destroyed by the time RunModal returns, so the object no longer holds a
    // handle.
    EXPECT_EQ(dialog.Handle(), nullptr) << "unlinked when it ended";
}

TEST(Dialog, ModalDialogEndedByItsOwnTimer) {
    TestDialog dialog;
    dialog.map.On(WM_TIMER, [&](Message& m) -> LRESULT {
        KillTimer(m.window, 1);
        dialog.End(7);
        return 0;
    });
    dialog.map.On(WM_SHOWWINDOW, [](Message& m) -> LRESULT {
        SetTimer(m.window, 1, 10, nullptr);
        // Clearing handled makes DialogProc return FALSE, so the dialog manager still does its own
        // handling of WM_SHOWWINDOW.
        m.handled = false;
        return 0;
    });
    // Only ends the dialog if the timer never fired; its clicks on Cancel do
    // nothing to this dialog.
    DialogDismisser safety(nullptr, 5000);
    // The timer fires after about 10 ms, and its handler ends the dialog with 7, which RunModal
    // returns.
    EXPECT_EQ(dialog.RunModal(nullptr, IDD_TEST_MODAL), 7);
    EXPECT_FALSE(safety.GaveUp());
}

TEST(Dialog, DismisserGivesUpOnADialogThatWillNotClose) {
    TestDialog dialog;  // no IDCANCEL handler: the click does nothing
    DialogDismisser dismisser(nullptr, 300);
    // Once the dismisser gives up, the dialog ends with GIVEN_UP, and RunModal returns that value.
    EXPECT_EQ(dialog.RunModal(nullptr, IDD_TEST_MODAL), DialogDismisser::GIVEN_UP);
    EXPECT_TRUE(dismisser.GaveUp());
}

TEST(DialogDismisser, EndsARealMessageBoxWithTheChosenButton) {
    DialogDismisser dismisser([](HWND) { return DialogDismisser::Step::Command(IDNO); });
    EXPECT_EQ(MessageBoxW(nullptr, L"Delete the messages?", L"Kelvarin", MB_YESNO), IDNO);
    EXPECT_EQ(dismisser.Seen(), std::vector<std::wstring>{L"Kelvarin"});
}

TEST(Dialog, MissingTemplateFails) {
    TestDialog dialog;
    // No template has this id, so DialogBoxParamW fails and RunModal answers -1.
    EXPECT_EQ(dialog.RunModal(nullptr, 4321), -1);
}

TEST(Dialog, ModelessChildDialogRoutesItsControlsCommands) {
    winui::testing::MapWindow parent;
    ASSERT_TRUE(parent.CreateTopLevel());
    TestDialog pane;
    int clicks = 0;
    pane.map.OnCommand(IDC_TEST_BUTTON, [&](Message&) -> LRESULT {
        ++clicks;
        return 0;
    }, BN_CLICKED);
    HWND window = pane.CreateModeless(parent.Handle(), IDD_TEST_CHILD);
    ASSERT_TRUE(window);
    EXPECT_EQ(GetParent(window), parent.Handle());
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(winui::Window::FromHandle(window), &pane);
    // BM_CLICK makes the button send WM_COMMAND with BN_CLICKED to its parent, the dialog, where
    // the map matches both id and code.
    SendMessageW(GetDlgItem(window, IDC_TEST_BUTTON), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
    // For a modeless dialog End destroys the window, and the destruction leaves the object without
    // a handle.
    pane.End(0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(pane.Handle(), nullptr);
}

}  // namespace

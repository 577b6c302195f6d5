/*
 * Tests the link on a static inside a top-level test window. ShellOpenRecorder captures what the
 * default path hands to the shell, so opens can be counted. The second test gives its own opener
 * and checks that the shell path is skipped.
 */
#include "HyperLink.h"

#include <gtest/gtest.h>

#include "Control.h"
#include "TestWindows.h"
#include "UiTesting.h"

namespace {

TEST(HyperLink, ClickAndKeysOpenTheTargetNotTheLabel) {
    winui::testing::MapWindow parent;
    ASSERT_TRUE(parent.CreateTopLevel());
    HWND label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_CENTER, 7, 97, 155, 16,
                                 parent.Handle(), reinterpret_cast<HMENU>(1045), nullptr, nullptr);
    ASSERT_TRUE(label);
    winui::testing::ShellOpenRecorder opened;
    winui::HyperLink link;
    ASSERT_TRUE(link.Attach(label, L"E-mail: support@kelvarin.example", L"mailto:support@kelvarin.example"));
    EXPECT_EQ(winui::WindowText(label), L"E-mail: support@kelvarin.example");

    SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));  // a release without a press is not a click
    EXPECT_TRUE(opened.Opened().empty());
    // One full click and one Enter make exactly two opens; 'A' makes none, and both records hold
    // the target, never the label.
    SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    SendMessageW(label, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(label, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(opened.Opened(), (std::vector<std::wstring>{L"mailto:support@kelvarin.example",
                                                          L"mailto:support@kelvarin.example"}));
    EXPECT_TRUE(GetWindowLongW(label, GWL_STYLE) & SS_NOTIFY) << "the static takes the mouse";
}

// The owner's opener, when given, decides instead of the shell: it gets the
// link's top-level window and the target.
TEST(HyperLink, TheOwnersOpenerTakesTheClick) {
    winui::testing::MapWindow parent;
    ASSERT_TRUE(parent.CreateTopLevel());
    HWND label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 7, 97, 155, 16, parent.Handle(),
                                 reinterpret_cast<HMENU>(1046), nullptr, nullptr);
    ASSERT_TRUE(label);
    winui::testing::ShellOpenRecorder shell;
    std::vector<std::pair<HWND, std::wstring>> asked;
    winui::HyperLink link;
    // The opener refuses by answering false. The shell must still see nothing, since a given
    // opener replaces ShellOpen rather than coming before it.
    ASSERT_TRUE(link.Attach(label, L"the manual", L"file:///C:/Windows/notepad.exe", [&](HWND owner, const std::wstring& target) {
        asked.emplace_back(owner, target);
        return false;
    }));
    SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_EQ(asked.size(), 1u);
    // The label's root ancestor is the top-level parent, so that is the owner the opener receives.
    EXPECT_EQ(asked[0].first, parent.Handle());
    EXPECT_EQ(asked[0].second, L"file:///C:/Windows/notepad.exe");
    EXPECT_TRUE(shell.Opened().empty()) << "the opener refused it";
}

}  // namespace

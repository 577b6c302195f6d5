/*
 * Drives a real SplitterWindow through sent messages. The fixture builds a 604-pixel-wide upright
 * splitter inside a frame, with two pane windows, fixed rather than proportional mode, and the bar
 * at 200. The tests check pane placement, full and ghost dragging, the non-interactive and
 * single-pane modes, proportional resizing, re-reading of the system metrics and forwarding of
 * notifications. Expected values go through Bar(), since the thickness depends on the system
 * metrics.
 */
#include "SplitterWindow.h"

#include <gtest/gtest.h>

#include "FrameWindow.h"
#include "TestWindows.h"

namespace {

using winui::SplitPanes;
using winui::SplitterWindow;
using winui::testing::MapWindow;

// MAKELPARAM packs x into the low word and y into the high word, as mouse messages carry them.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

struct SplitterFixture : ::testing::Test {
    MapWindow frame;
    MapWindow left, right;
    SplitterWindow splitter{true};

    void SetUp() override {
        ASSERT_TRUE(frame.CreateTopLevel());
        RECT rect{0, 0, 604, 300};
        ASSERT_TRUE(splitter.Create(frame.Handle(), &rect, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN));
        winui::WindowClassTraits traits;
        traits.name = L"WinuiTestPane";
        ASSERT_TRUE(left.Create(traits, splitter.Handle(), L"", WS_CHILD | WS_VISIBLE));
        ASSERT_TRUE(right.Create(traits, splitter.Handle(), L"", WS_CHILD | WS_VISIBLE));
        splitter.SetPanes(left.Handle(), right.Handle());
        // Fixed mode, so later resizes keep the bar at 200 unless a test switches the mode.
        splitter.SetProportional(false);
        splitter.SetPosition(200);
    }
    // GetWindowRect gives screen coordinates; mapping both corners into the splitter's client area
    // makes them comparable to positions.
    RECT PaneRect(HWND pane) {
        RECT rect{};
        GetWindowRect(pane, &rect);
        MapWindowPoints(nullptr, splitter.Handle(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    // Reads the style bit, so the answer does not depend on whether the frame itself is on screen.
    static bool Shown(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }
    int Bar() const { return splitter.Layout().BarThickness(); }
    // Presses and moves once, so capture and position can be checked before Release.
    void Drag(int fromX, int toX) {
        SendMessageW(splitter.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(fromX, 100));
        SendMessageW(splitter.Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(toX, 100));
    }
    void Release(int x) { SendMessageW(splitter.Handle(), WM_LBUTTONUP, 0, At(x, 100)); }
};

TEST_F(SplitterFixture, PanesAreLaidOutBesideTheBar) {
    EXPECT_EQ(PaneRect(left.Handle()).right, 200);
    EXPECT_EQ(PaneRect(right.Handle()).left, 200 + Bar());
    EXPECT_EQ(PaneRect(right.Handle()).right, 604);
    EXPECT_GT(Bar(), 0) << "thickness from the system metrics";
}

TEST_F(SplitterFixture, FullDragFollowsTheMouseAndStopsAtTheMinimumPane) {
    splitter.SetFullDrag(true);
    splitter.SetMinPane(157);
    // Grabbing one pixel into the bar gives an offset of 1, so a move to 251 puts the bar at 250.
    Drag(201, 251);
    EXPECT_EQ(splitter.Position(), 250) << "live while dragging";
    EXPECT_EQ(PaneRect(left.Handle()).right, 250);
    // 20 - 1 = 19 is below the minimum, so the bar stops at 157.
    SendMessageW(splitter.Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(20, 100));
    EXPECT_EQ(splitter.Position(), 157);
    Release(20);
    EXPECT_EQ(splitter.Position(), 157);
    EXPECT_NE(GetCapture(), splitter.Handle());
}

TEST_F(SplitterFixture, GhostDragMovesThePanesOnlyWhenReleased) {
    splitter.SetFullDrag(false);
    // In ghost mode the position stays 200 and capture is held until the release at 301 commits
    // 300.
    Drag(201, 301);
    EXPECT_EQ(splitter.Position(), 200);
    EXPECT_EQ(GetCapture(), splitter.Handle());
    Release(301);
    EXPECT_EQ(splitter.Position(), 300);
    EXPECT_EQ(PaneRect(right.Handle()).left, 300 + Bar());

    // Lost capture cancels.
    Drag(301, 401);
    // The WM_CAPTURECHANGED this sends erases the ghost at 400 and drops the drag.
    ReleaseCapture();
    EXPECT_EQ(splitter.Position(), 300);
}

TEST_F(SplitterFixture, NonInteractiveBarCannotBeDragged) {
    splitter.SetInteractive(false);
    splitter.SetFullDrag(true);
    Drag(201, 301);
    Release(301);
    EXPECT_EQ(splitter.Position(), 200);
    EXPECT_NE(GetCapture(), splitter.Handle());
    splitter.SetPosition(250);
    EXPECT_EQ(splitter.Position(), 250) << "the owner still places it";
}

TEST_F(SplitterFixture, ClickOutsideTheBarDoesNothing) {
    splitter.SetFullDrag(true);
    // x = 100 lies in the left pane, not on the bar at 200.
    Drag(100, 300);
    EXPECT_EQ(splitter.Position(), 200);
    EXPECT_NE(GetCapture(), splitter.Handle());
}

TEST_F(SplitterFixture, ProportionalFollowsTheWindowSize) {
    splitter.SetProportional(true);
    splitter.SetPosition(150);  // a quarter of the room
    // A width of 1200 + Bar() makes the room exactly 1200, so the expected position is the kept
    // share times 1200, which is 300 with a 4-pixel bar.
    SetWindowPos(splitter.Handle(), nullptr, 0, 0, 1200 + Bar(), 300, SWP_NOMOVE | SWP_NOZORDER);
    const double share = 150.0 / (604 - Bar());
    EXPECT_NEAR(splitter.Position(), share * 1200, 1.0);
    EXPECT_EQ(PaneRect(left.Handle()).right, splitter.Position());
}

TEST_F(SplitterFixture, OnePaneShownAloneTakesTheWholeWindow) {
    splitter.SetPanesShown(SplitPanes::SecondOnly);
    EXPECT_FALSE(Shown(left.Handle()));
    EXPECT_EQ(PaneRect(right.Handle()).left, 0);
    Drag(201, 301);  // no bar to take hold of
    Release(301);
    splitter.SetPanesShown(SplitPanes::Both);
    EXPECT_TRUE(Shown(left.Handle()));
    // With both panes shown again, the left pane returns beside the bar at its old position of
    // 200.
    EXPECT_EQ(PaneRect(left.Handle()).right, 200);
}

TEST_F(SplitterFixture, SettingsChangeReadsTheMetricsAgain) {
    BOOL systemFullDrag = TRUE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &systemFullDrag, 0);
    const int defaultMin = splitter.MinPane();
    splitter.SetMinPane(157);
    // The opposite of the system setting, so that a re-read shows.
    splitter.SetFullDrag(!systemFullDrag);
    SendMessageW(splitter.Handle(), WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(splitter.MinPane(), defaultMin);
    EXPECT_EQ(splitter.FullDrag(), systemFullDrag != FALSE);
}

// Nested splitters: the frame is expected to pass the message on to both the outer and the inner
// splitter.
TEST(SplitterInAFrame, SettingsChangeToTheFrameReachesTheSplitter) {
    struct Frame : winui::FrameWindow {
        HWND Make() {
            winui::WindowClassTraits traits;
            traits.name = L"WinuiTestSplitterFrame";
            RECT rect{0, 0, 600, 400};
            return CreateFrame(traits, 0, nullptr, &rect);
        }
    } frame;
    ASSERT_TRUE(frame.Make());
    SplitterWindow outer(true), inner(false);
    ASSERT_TRUE(outer.Create(frame.Handle(), nullptr, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(inner.Create(outer.Handle(), nullptr, WS_CHILD | WS_VISIBLE));
    const int defaultMin = inner.MinPane();
    inner.SetMinPane(157);
    outer.SetMinPane(157);
    SendMessageW(frame.Handle(), WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(inner.MinPane(), defaultMin) << "a splitter inside a splitter hears it too";
    EXPECT_EQ(outer.MinPane(), defaultMin);
}

TEST_F(SplitterFixture, PaneNotificationsGoOnToTheParent) {
    UINT_PTR seen = 0;
    // Registers a handler for one notification code on the frame's map; it records idFrom and
    // answers 9.
    frame.map.OnNotify(static_cast<UINT>(-30), [&](winui::Message& m) -> LRESULT {
        seen = m.Notify()->idFrom;
        return 9;
    });
    NMHDR header{left.Handle(), 77, static_cast<UINT>(-30)};
    // Sent to the splitter as if from the left pane with id 77. Getting 9 back shows the parent's
    // reply passes through.
    EXPECT_EQ(SendMessageW(splitter.Handle(), WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&header)), 9);
    EXPECT_EQ(seen, 77u);
}

}  // namespace

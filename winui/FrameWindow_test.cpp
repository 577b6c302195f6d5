/*
 * Tests the frame layout in two ways. First, LayOutFrame's arithmetic splits an area into top
 * bars, a status bar and a client. Then a real frame window is checked with a rebar holding a tool
 * bar, a status bar and a client child, after UpdateLayout, after a resize, after hiding the
 * status bar, and after being shown once it was laid out. FrameWithBars builds the children first
 * and only then hands them to SetTopBars, SetStatusBar and SetClient. A pair of call hooks counts
 * how deeply WM_SIZE to the rebar nests while the frame is resized.
 */
#include "FrameWindow.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "BarControls.h"
#include "FrameLayout.h"
#include "TestWindows.h"
#include "WinuiTestResources.h"

namespace {

using winui::FrameWindow;

// GetWindowRect answers screen coordinates; mapping its two corner points from the screen
// (nullptr) into the parent gives the child's place in the parent's client area, comparable with
// GetClientRect.
RECT ChildRect(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Compares side by side, so a failure names the wrong edge and carries the case label.
void ExpectRect(const RECT& got, const RECT& expected, const char* what) {
    EXPECT_EQ(got.left, expected.left) << what;
    EXPECT_EQ(got.top, expected.top) << what;
    EXPECT_EQ(got.right, expected.right) << what;
    EXPECT_EQ(got.bottom, expected.bottom) << what;
}

TEST(FrameLayout, BarsTakeTheEdgesAndTheClientTheRest) {
    const RECT area{0, 0, 400, 300};
    struct Case {
        const char* name;
        int top, status;
        RECT client;
    };
    // With the 400 by 300 area, "both bars" gives a client from 30 down to 300 - 20 = 280. The
    // last two cases expect a client of zero height rather than an inverted one: 200 + 200 exceeds
    // 300, so top and bottom meet at 200, and a 400-high top alone is held at 300.
    const Case cases[] = {
        {"both bars", 30, 20, {0, 30, 400, 280}},
        {"no bars", 0, 0, {0, 0, 400, 300}},
        {"only the status bar", 0, 22, {0, 0, 400, 278}},
        {"bars taller than the frame", 200, 200, {0, 200, 400, 200}},
        {"bars taller than the frame at the top alone", 400, 0, {0, 300, 400, 300}},
    };
    for (const auto& c : cases) {
        const winui::FrameRects rects = winui::LayOutFrame(area, c.top, c.status);
        ExpectRect(rects.client, c.client, c.name);
        // Whatever the heights, the bars must touch the client with no gap and the status bar must
        // end at the area's bottom.
        EXPECT_EQ(rects.topBars.bottom, rects.client.top) << c.name;
        EXPECT_EQ(rects.statusBar.top, rects.client.bottom) << c.name;
        EXPECT_EQ(rects.statusBar.bottom, area.bottom) << c.name;
    }
}

class TestFrame : public FrameWindow {
public:
    // The outer rectangle (50,50)-(650,450) makes a 600 by 400 frame; the title comes from the
    // string resource IDS_TEST_TITLE.
    HWND Create() {
        winui::WindowClassTraits traits;
        traits.name = L"WinuiTestFrame";
        RECT rect{50, 50, 650, 450};
        return CreateFrame(traits, IDS_TEST_TITLE, nullptr, &rect);
    }
};

// CCS_NOPARENTALIGN and CCS_NORESIZE keep the tool bar from placing and sizing itself against its
// parent, so the rebar band decides where it goes. Only the handle is returned.
HWND MakeToolBar(HWND parent) {
    winui::ToolBarControl bar;
    const RECT box{0, 0, 100, 100};
    bar.CreateToolBar(parent,
                      WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NODIVIDER | CCS_NOPARENTALIGN |
                          CCS_NORESIZE,
                      0xE800, &box);
    // Two image-less, autosized buttons are appended (index -1).
    for (UINT command : {0x800Cu, 0x800Fu}) bar.InsertButton(-1, I_IMAGENONE, command, TBSTATE_ENABLED, BTNS_AUTOSIZE, -1);
    return bar.Handle();
}

// A frame with a rebar (one tool bar band) along the top, a status bar
// along the bottom and a client window, not yet shown.
struct FrameWithBars {
    FrameWithBars() {
        // Registers the rebar and bar classes; without this the REBARCLASSNAMEW and
        // STATUSCLASSNAMEW windows below cannot be created.
        INITCOMMONCONTROLSEX init{sizeof(init), ICC_BAR_CLASSES | ICC_COOL_CLASSES};
        EXPECT_TRUE(InitCommonControlsEx(&init));
        EXPECT_TRUE(frame.Create());
        // Created with zero size; its place comes from the frame's layout once it is given as the
        // top bars.
        rebar = CreateWindowExW(0, REBARCLASSNAMEW, L"",
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_VARHEIGHT |
                                    RBS_AUTOSIZE | CCS_NODIVIDER,
                                0, 0, 0, 0, frame.Handle(), reinterpret_cast<HMENU>(0xE800), nullptr, nullptr);
        EXPECT_TRUE(rebar);
        HWND toolBar = MakeToolBar(rebar);
        REBARBANDINFOW band{};
        band.cbSize = sizeof(band);
        // cyMinChild of 26 gives the rebar a real height, which ExpectClientBetweenBars requires
        // through its first assertion.
        band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE;
        band.fStyle = RBBS_CHILDEDGE | RBBS_NOGRIPPER;
        band.hwndChild = toolBar;
        band.cyMinChild = 26;
        band.cxMinChild = 60;
        // A wParam of -1 appends the band after any existing ones.
        SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
        status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                 frame.Handle(), reinterpret_cast<HMENU>(0xE801), nullptr, nullptr);
        winui::WindowClassTraits traits;
        traits.name = L"WinuiTestFrameClient";
        EXPECT_TRUE(client.Create(traits, frame.Handle(), L"", WS_CHILD | WS_VISIBLE));
        frame.SetTopBars(rebar);
        frame.SetStatusBar(status);
        frame.SetClient(client.Handle());
    }

    // The client lies between the bars and spans the frame's width.
    void ExpectClientBetweenBars(const char* what) {
        // The two ASSERTs first require both bars to have height, since a layout that left them
        // empty could otherwise pass the equality checks. As assertions inside a void helper, they
        // end only this helper.
        RECT area{};
        GetClientRect(frame.Handle(), &area);
        const RECT rebarRect = ChildRect(rebar), statusRect = ChildRect(status);
        ASSERT_GT(rebarRect.bottom, 0) << what;
        ASSERT_LT(statusRect.top, area.bottom) << what;
        EXPECT_EQ(rebarRect.top, 0) << what;
        EXPECT_EQ(statusRect.bottom, area.bottom) << what;
        ExpectRect(ChildRect(client.Handle()), {0, rebarRect.bottom, area.right, statusRect.top}, what);
    }

    TestFrame frame;
    HWND rebar = nullptr;
    HWND status = nullptr;
    winui::testing::MapWindow client;
};

TEST(FrameWindow, TitledByItsStringAndLaidOutAroundTheBars) {
    FrameWithBars bars;
    wchar_t title[64] = {};
    GetWindowTextW(bars.frame.Handle(), title, 64);
    EXPECT_STREQ(title, L"Kelvarin test frame");
    ShowWindow(bars.frame.Handle(), SW_SHOW);
    bars.frame.UpdateLayout();
    bars.ExpectClientBetweenBars("client between bars");

    // A size change lays the frame out again.
    SetWindowPos(bars.frame.Handle(), nullptr, 0, 0, 500, 350, SWP_NOMOVE | SWP_NOZORDER);
    // No UpdateLayout call here, so this checks that the frame lays itself out again on its own
    // size message.
    bars.ExpectClientBetweenBars("after resizing");

    // A hidden status bar gives its room to the client.
    ShowWindow(bars.status, SW_HIDE);
    // Hiding a child sends the frame no size change, so the layout is asked for explicitly.
    bars.frame.UpdateLayout();
    RECT area{};
    GetClientRect(bars.frame.Handle(), &area);
    EXPECT_EQ(ChildRect(bars.client.Handle()).bottom, area.bottom);
}

// The client's rectangle is taken while the frame is hidden and must be unchanged after SW_SHOW.
TEST(FrameWindow, LaidOutBeforeItIsShownShowingMovesNothing) {
    FrameWithBars bars;
    ASSERT_FALSE(IsWindowVisible(bars.frame.Handle()));
    bars.frame.UpdateLayout();
    bars.ExpectClientBetweenBars("laid out while hidden");
    const RECT before = ChildRect(bars.client.Handle());
    ShowWindow(bars.frame.Handle(), SW_SHOW);
    bars.ExpectClientBetweenBars("shown");
    ExpectRect(ChildRect(bars.client.Handle()), before, "the client stays where it was");
}

// How deep size messages to one window nest on this thread.
class NestedSizes {
public:
    // The counters are static because the hook procedures are plain functions with nothing to
    // reach an instance through, so only one NestedSizes should exist at a time. Both hooks are on
    // this thread only: WH_CALLWNDPROC fires before a window procedure runs and WH_CALLWNDPROCRET
    // fires after it returns.
    explicit NestedSizes(HWND window) {
        s_window = window;
        s_depth = s_deepest = 0;
        m_before = SetWindowsHookExW(WH_CALLWNDPROC, Before, nullptr, GetCurrentThreadId());
        m_after = SetWindowsHookExW(WH_CALLWNDPROCRET, After, nullptr, GetCurrentThreadId());
    }
    // Unhooks both; the static counters keep their last values.
    ~NestedSizes() {
        UnhookWindowsHookEx(m_before);
        UnhookWindowsHookEx(m_after);
    }
    // Not copyable, so each hook is unhooked exactly once.
    NestedSizes(const NestedSizes&) = delete;
    NestedSizes& operator=(const NestedSizes&) = delete;
    int Deepest() const { return s_deepest; }

private:
    static LRESULT CALLBACK Before(int code, WPARAM wParam, LPARAM lParam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // A negative code is passed on untouched. Entering a WM_SIZE raises the depth and records
        // the peak: a size message sent to the rebar from inside its own size message makes depth
        // 2, so Deepest() answers 2.
        if (code >= 0 && call->hwnd == s_window && call->message == WM_SIZE) s_deepest = std::max(s_deepest, ++s_depth);
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT CALLBACK After(int code, WPARAM wParam, LPARAM lParam) {
        const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        // Leaving the size message lowers the depth again, so siblings at one level never add up.
        if (code >= 0 && call->hwnd == s_window && call->message == WM_SIZE) --s_depth;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline HWND s_window = nullptr;
    static inline int s_depth = 0;
    static inline int s_deepest = 0;
    HHOOK m_before = nullptr;
    HHOOK m_after = nullptr;
};

TEST(FrameWindow, TheRebarsSizeNoticeDuringALayoutStartsNoOther) {
    // Sizing the rebar makes it announce its size; laying out again from
    // that notice sized it again, over and over, until the system stopped
    // delivering the nested messages and the client's panes kept old sizes.
    FrameWithBars bars;
    ShowWindow(bars.frame.Handle(), SW_SHOW);
    NestedSizes sizes(bars.rebar);
    // The frame's resize is the only thing that sizes the rebar while it is hooked.
    SetWindowPos(bars.frame.Handle(), nullptr, 0, 0, 520, 380, SWP_NOMOVE | SWP_NOZORDER);
    // The rebar sizes itself to the frame inside its own size message: two.
    EXPECT_LE(sizes.Deepest(), 2);
    bars.ExpectClientBetweenBars("after resizing");
}

}  // namespace

#include "FrameWindow.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "BarControls.h"
#include "FrameLayout.h"
#include "TestWindows.h"
#include "WinuiTestResources.h"

namespace {

using winui::FrameWindow;

RECT ChildRect(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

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
        EXPECT_EQ(rects.topBars.bottom, rects.client.top) << c.name;
        EXPECT_EQ(rects.statusBar.top, rects.client.bottom) << c.name;
        EXPECT_EQ(rects.statusBar.bottom, area.bottom) << c.name;
    }
}

class TestFrame : public FrameWindow {
public:
    HWND Create() {
        winui::WindowClassTraits traits;
        traits.name = L"WinuiTestFrame";
        RECT rect{50, 50, 650, 450};
        return CreateFrame(traits, IDS_TEST_TITLE, nullptr, &rect);
    }
};

HWND MakeToolBar(HWND parent) {
    winui::ToolBarControl bar;
    const RECT box{0, 0, 100, 100};
    bar.CreateToolBar(parent,
                      WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NODIVIDER | CCS_NOPARENTALIGN |
                          CCS_NORESIZE,
                      0xE800, &box);
    for (UINT command : {0x800Cu, 0x800Fu}) bar.InsertButton(-1, I_IMAGENONE, command, TBSTATE_ENABLED, BTNS_AUTOSIZE, -1);
    return bar.Handle();
}

TEST(FrameWindow, TitledByItsStringAndLaidOutAroundTheBars) {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_BAR_CLASSES | ICC_COOL_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&init));
    TestFrame frame;
    ASSERT_TRUE(frame.Create());
    wchar_t title[64] = {};
    GetWindowTextW(frame.Handle(), title, 64);
    EXPECT_STREQ(title, L"Kelvarin test frame");

    HWND rebar = CreateWindowExW(0, REBARCLASSNAMEW, L"",
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_VARHEIGHT |
                                     RBS_AUTOSIZE | CCS_NODIVIDER,
                                 0, 0, 0, 0, frame.Handle(), reinterpret_cast<HMENU>(0xE800), nullptr, nullptr);
    ASSERT_TRUE(rebar);
    HWND toolBar = MakeToolBar(rebar);
    REBARBANDINFOW band{};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE;
    band.fStyle = RBBS_CHILDEDGE | RBBS_NOGRIPPER;
    band.hwndChild = toolBar;
    band.cyMinChild = 26;
    band.cxMinChild = 60;
    SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
    HWND status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                  frame.Handle(), reinterpret_cast<HMENU>(0xE801), nullptr, nullptr);
    winui::testing::MapWindow client;
    winui::WindowClassTraits traits;
    traits.name = L"WinuiTestFrameClient";
    ASSERT_TRUE(client.Create(traits, frame.Handle(), L"", WS_CHILD | WS_VISIBLE));
    frame.SetTopBars(rebar);
    frame.SetStatusBar(status);
    frame.SetClient(client.Handle());
    ShowWindow(frame.Handle(), SW_SHOW);
    frame.UpdateLayout();

    RECT area{};
    GetClientRect(frame.Handle(), &area);
    const RECT rebarRect = ChildRect(rebar), statusRect = ChildRect(status);
    ASSERT_GT(rebarRect.bottom, 0);
    ASSERT_LT(statusRect.top, area.bottom);
    EXPECT_EQ(rebarRect.top, 0);
    EXPECT_EQ(statusRect.bottom, area.bottom);
    ExpectRect(ChildRect(client.Handle()), {0, rebarRect.bottom, area.right, statusRect.top}, "client between bars");

    // A size change lays the frame out again.
    SetWindowPos(frame.Handle(), nullptr, 0, 0, 500, 350, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(frame.Handle(), &area);
    const RECT newStatus = ChildRect(status);
    EXPECT_EQ(newStatus.bottom, area.bottom);
    ExpectRect(ChildRect(client.Handle()), {0, ChildRect(rebar).bottom, area.right, newStatus.top}, "after resizing");

    // A hidden status bar gives its room to the client.
    ShowWindow(status, SW_HIDE);
    frame.UpdateLayout();
    EXPECT_EQ(ChildRect(client.Handle()).bottom, area.bottom);
}

}  // namespace

// The left pane's panels under Xvfb: plain static windows stand in for the
// trees, the pane sits in a hidden top-level window.
#include "CollapsiblePanel.h"

#include <gtest/gtest.h>

#include "TestWindows.h"
#include "ViewerResources.h"

namespace {

using namespace panel_layout;

// Builds the pane as a child of parent, width by height; the panels themselves are built on
// WM_CREATE.
class TestPane : public CollapsiblePanel {
public:
    HWND Create(HWND parent, int width, int height) {
        winui::WindowClassTraits traits;
        traits.name = L"KelvarinTestLeftPane";
        RECT rect{0, 0, width, height};
        return winui::Window::Create(traits, parent, L"NestedWindow", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, &rect);
    }

protected:
    // Panels are created first so each can parent its static content; InitLayout runs only after
    // every panel has a caption and content. Other messages go to CollapsiblePanel.
    bool ProcessMessage(winui::Message& message) override {
        if (message.message != WM_CREATE) return CollapsiblePanel::ProcessMessage(message);
        CreatePanels();
        const wchar_t* captions[] = {L"Users", L"Calendar", L"Bookmarks"};
        CollapsibleCtrl* panels[] = {&m_users, &m_calendar, &m_bookmarks};
        for (int i = 0; i < 3; ++i) {
            HWND content = CreateWindowExW(0, L"STATIC", captions[i], WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                           panels[i]->Handle(), nullptr, nullptr, nullptr);
            panels[i]->SetCaption(captions[i]);
            panels[i]->SetContent(content);
        }
        InitLayout();
        message.result = 0;
        return true;
    }
};

// The window's own visible flag (the test's top-level window stays hidden).
bool Shown(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// Height of the window's screen rectangle, used to turn bar positions into shares and to check
// panel sizes.
int Height(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r.bottom - r.top;
}

class CollapsiblePanelTest : public testing::Test {
protected:
    // WM_SIZE is sent by hand so the pane lays its panels out at 200 by kPaneHeight before each
    // test.
    void SetUp() override {
        m_parent.CreateTopLevel(L"left pane test", L"KelvarinLeftPaneTestParent");
        ASSERT_TRUE(m_pane.Create(m_parent.Handle(), 200, kPaneHeight));
        SendMessageW(m_pane.Handle(), WM_SIZE, 0, MAKELPARAM(200, kPaneHeight));
    }
    void ClickTitle(CollapsibleCtrl& panel) { SendMessageW(panel.Title().Handle(), BM_CLICK, 0, 0); }

    // 404 leaves 400 usable pixels once the 4-pixel bar is taken off, so share-based positions
    // come out whole.
    static constexpr int kPaneHeight = 404;
    winui::testing::MapWindow m_parent;
    TestPane m_pane;
};

TEST_F(CollapsiblePanelTest, StartsOpenWithBarsFromTheShares) {
    EXPECT_EQ(m_pane.CollapsedMask(), 0);
    // The default bookmarks share of 0.2 gives (1 - 0.2) * (404 - 4) = 320.
    EXPECT_EQ(m_pane.Outer().Position(), static_cast<int>((1 - 0.2) * (kPaneHeight - 4)));
    EXPECT_TRUE(m_pane.Outer().Resizable());
    EXPECT_TRUE(m_pane.Inner().Resizable());
    EXPECT_EQ(m_pane.Users().Title().MarkIcon(), static_cast<UINT>(IDI_PANEL_OPEN));
}

// The history window lays the pane out from its shares while it is still
// small; the window's final size must keep them, not hand the growth to
// the bottom panel alone.
TEST_F(CollapsiblePanelTest, GrowingThePaneKeepsThePanelsShares) {
    // A share is read back as bar position over the splitter's height less the 4-pixel bar.
    auto outerShare = [this] { return static_cast<double>(m_pane.Outer().Position()) / (Height(m_pane.Outer().Handle()) - 4); };
    auto innerShare = [this] { return static_cast<double>(m_pane.Inner().Position()) / (Height(m_pane.Inner().Handle()) - 4); };
    const double outer = outerShare(), inner = innerShare();
    // Grows to 1212, then shrinks to 202; the shares must survive both sizes and Users must keep
    // over a quarter of the pane.
    for (const int height : {3 * kPaneHeight, kPaneHeight / 2}) {
        SetWindowPos(m_pane.Handle(), nullptr, 0, 0, 200, height, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(m_pane.Handle(), WM_SIZE, 0, MAKELPARAM(200, height));
        EXPECT_NEAR(outerShare(), outer, 0.02) << "pane height " << height;
        EXPECT_NEAR(innerShare(), inner, 0.02) << "pane height " << height;
        EXPECT_GT(Height(m_pane.Users().Handle()), height / 4) << "pane height " << height;
    }
}

// The history window loads the pane's shares before the pane has a height:
// the first real size lays the panels out from them.
TEST_F(CollapsiblePanelTest, APaneWithoutHeightLaysItselfOutAtItsFirstSize) {
    TestPane late;
    // At height 0 no bars can be placed; the later 404-pixel size must give the same bars as the
    // fixture's pane, which was laid out at that size from the start.
    ASSERT_TRUE(late.Create(m_parent.Handle(), 200, 0));
    SetWindowPos(late.Handle(), nullptr, 0, 0, 200, kPaneHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(late.Handle(), WM_SIZE, 0, MAKELPARAM(200, kPaneHeight));
    EXPECT_EQ(late.Outer().Position(), m_pane.Outer().Position());
    EXPECT_EQ(late.Inner().Position(), m_pane.Inner().Position());
    EXPECT_EQ(late.CollapsedMask(), 0);
    EXPECT_GT(Height(late.Users().Handle()), kPaneHeight / 4);
}

TEST_F(CollapsiblePanelTest, CollapsingUsersFixesTheInnerBarAndOpeningRestoresItsShare) {
    // Taken before the collapse, since reopening places the bar at the share times this height
    // less the bar.
    const int innerHeight = Height(m_pane.Inner().Handle());
    ClickTitle(m_pane.Users());
    EXPECT_EQ(m_pane.CollapsedMask(), kUsers);
    // Only Users' title stays above the inner bar; the outer bar stays draggable because Calendar
    // and Bookmarks are still open.
    EXPECT_EQ(m_pane.Inner().Position(), CPaneTitle::kHeight);
    EXPECT_FALSE(m_pane.Inner().Resizable());
    EXPECT_TRUE(m_pane.Outer().Resizable());
    EXPECT_FALSE(Shown(m_pane.Users().Content()));
    EXPECT_EQ(m_pane.Users().Title().MarkIcon(), static_cast<UINT>(IDI_PANEL_COLLAPSED));
    const double share = m_pane.Users().Share();
    EXPECT_GT(share, 0.0);

    ClickTitle(m_pane.Users());
    EXPECT_EQ(m_pane.CollapsedMask(), 0);
    EXPECT_TRUE(m_pane.Inner().Resizable());
    EXPECT_EQ(m_pane.Inner().Position(), static_cast<int>((innerHeight - 4) * share));
    EXPECT_TRUE(Shown(m_pane.Users().Content()));
}

TEST_F(CollapsiblePanelTest, CollapsingAllStacksTheTitles) {
    for (CollapsibleCtrl* panel : {&m_pane.Users(), &m_pane.Calendar(), &m_pane.Bookmarks()}) ClickTitle(*panel);
    // Mask 7 is every bit: the inner bar sits under Users' title and the outer one under both
    // inner titles.
    EXPECT_EQ(m_pane.CollapsedMask(), 7);
    EXPECT_EQ(m_pane.Outer().Position(), 2 * CPaneTitle::kHeight);
    EXPECT_EQ(m_pane.Inner().Position(), CPaneTitle::kHeight);
    EXPECT_FALSE(m_pane.Outer().Resizable());
    EXPECT_FALSE(m_pane.Inner().Resizable());
}

TEST_F(CollapsiblePanelTest, AStoredStateOfFiveCollapsesUsersAndBookmarks) {
    // 5 is Users (4) plus Bookmarks (1); each panel takes its own bit, so Calendar stays open and
    // fills the space between the collapsed titles.
    m_pane.Users().ApplyState(5, kUsers);
    m_pane.Calendar().ApplyState(5, kCalendar);
    m_pane.Bookmarks().ApplyState(5, kBookmarks);
    EXPECT_EQ(m_pane.CollapsedMask(), 5);
    EXPECT_EQ(m_pane.Inner().Position(), CPaneTitle::kHeight);
    EXPECT_EQ(m_pane.Outer().Position(), kPaneHeight - CPaneTitle::kHeight);
    EXPECT_TRUE(Shown(m_pane.Calendar().Content()));
    EXPECT_GT(Height(m_pane.Calendar().Content()), kPaneHeight / 2) << "the calendar fills the pane";
    EXPECT_EQ(m_pane.Bookmarks().Title().MarkIcon(), static_cast<UINT>(IDI_PANEL_COLLAPSED));

    // A taller pane keeps the collapsed layout.
    SetWindowPos(m_pane.Handle(), nullptr, 0, 0, 200, 600, SWP_NOZORDER | SWP_NOMOVE);
    // No WM_SIZE is sent by hand here: SetWindowPos alone must reapply the collapsed bars, the
    // outer one a title above the new bottom.
    EXPECT_EQ(m_pane.Outer().Position(), 600 - CPaneTitle::kHeight);
    EXPECT_EQ(m_pane.Inner().Position(), CPaneTitle::kHeight);
}

TEST_F(CollapsiblePanelTest, APanelWithoutContentIgnoresItsTitle) {
    // A panel never given content has nothing to hide, so a click on its title must leave it open.
    CollapsibleCtrl empty;
    RECT rect{0, 0, 100, 100};
    ASSERT_TRUE(empty.Create(m_parent.Handle(), rect));
    SendMessageW(empty.Title().Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(empty.Collapsed());
}

}  // namespace

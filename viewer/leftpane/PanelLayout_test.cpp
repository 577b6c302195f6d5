/*
 * Checks the pure layout functions against hand-computed tables and the focus cycler with fake
 * clients. Relayout is run for every new mask, with old masks that do and do not mark a
 * just-reopened panel; CollapsedBarsOnSize for all eight masks; UpdateFraction at the collapsed
 * and zero-height edges; and the cycler through hidden panes, a gap in the orders, a round with
 * nothing visible and no clients at all.
 */
#include "PanelLayout.h"

#include <gtest/gtest.h>

#include <vector>

#include "FocusCycler.h"

namespace {

using namespace panel_layout;

TEST(PanelLayoutTest, RelayoutPlacesBarsForEveryCollapsedMask) {
    // H 400, T 21, Ho 400, Hi 300; the outer bar stands at 300.
    const Heights h{400, 21, 400, 300, 300};
    const Shares s{0.6, 0.4, 0.25};
    // Bookmarks share 0.25 in an outer splitter 400 high: (400 - 4) * 0.75 = 297.
    const int outerFromShare = static_cast<int>((400 - 4) * (1 - 0.25));  // 297
    struct Case {
        int newMask;
        int oldMask;
        bool outerResizable;
        bool innerResizable;
        int outerBar;
        int innerBar;
    };
    // A bar of 0 means it is left in place; rows where the outer bar stays 300 keep the current
    // position given in h.
    const Case cases[] = {
        {0, 0, true, true, 0, 0},
        {0, kBookmarks, true, true, outerFromShare, 0},
        {0, kUsers, true, true, 0, static_cast<int>((300 - 4) * 0.6)},
        {0, kCalendar, true, true, 0, static_cast<int>((300 - 4) * (1 - 0.4))},
        {0, kUsers | kCalendar, true, true, 0, static_cast<int>((300 - 4) * 0.6)},
        {kBookmarks, 0, false, true, 400 - 21, 0},
        {kBookmarks, kBookmarks | kUsers, false, true, 400 - 21, static_cast<int>((300 - 4) * 0.6)},
        {kCalendar, 0, true, false, 300, 300 - 21},
        {kCalendar, kBookmarks | kCalendar, true, false, outerFromShare, outerFromShare - 21},
        {kCalendar, kUsers, true, false, outerFromShare, outerFromShare - 21},
        {kCalendar | kBookmarks, 0, false, false, 400 - 21, 400 - 42},
        {kUsers, 0, true, false, 0, 21},
        {kUsers, kCalendar | kUsers, true, false, outerFromShare, 21},
        {kUsers | kBookmarks, 0, false, false, 400 - 21, 21},
        {kUsers | kCalendar, 0, false, false, 42, 21},
        {kUsers | kCalendar | kBookmarks, 0, false, false, 42, 21},
    };
    for (const Case& c : cases) {
        const Placement p = Relayout(c.newMask, c.oldMask, s, h);
        const auto where = testing::Message() << "new " << c.newMask << " old " << c.oldMask;
        EXPECT_EQ(p.outerResizable, c.outerResizable) << where;
        EXPECT_EQ(p.innerResizable, c.innerResizable) << where;
        EXPECT_EQ(p.outerBar, c.outerBar) << where;
        EXPECT_EQ(p.innerBar, c.innerBar) << where;
    }
}

// Pane 500, outer bar 350: 479 is 500 - 21, 458 is 500 - 42, 329 is 350 - 21, and 42 is two
// stacked titles; -1 leaves a bar alone.
TEST(PanelLayoutTest, SizeChangesReapplyTheCollapsedBars) {
    struct Case {
        int mask;
        int innerBar;
        int outerBar;
    };
    // Pane 500 high, outer bar at 350.
    const Case cases[] = {
        {0, -1, -1},       {kBookmarks, -1, 479},  {kCalendar, 329, -1},   {kCalendar | kBookmarks, 458, 479},
        {kUsers, 21, -1},  {kUsers | kBookmarks, 21, 479}, {kUsers | kCalendar, 21, 42}, {7, 21, 42},
    };
    for (const Case& c : cases) {
        const SizeRule r = CollapsedBarsOnSize(c.mask, 500, 350);
        EXPECT_EQ(r.innerBar, c.innerBar) << c.mask;
        EXPECT_EQ(r.outerBar, c.outerBar) << c.mask;
    }
}

TEST(PanelLayoutTest, SharesAreMeasuredOnlyFromOpenPanelsInAParentOfUsableHeight) {
    struct Case {
        double share;
        int panel;
        int parent;
        int title;
        double expected;
    };
    // 204 / (404 - 4) = 0.51; 27 is the first height past the collapsed limit and is measured over
    // 400.
    const Case cases[] = {
        {0.5, 204, 404, 21, 0.51},  // open: measured
        {0.5, 26, 404, 21, 0.5},    // title plus 5 pixels counts as collapsed
        {0.5, 27, 404, 21, 27.0 / 400},
        {0.3, 100, 4, 21, 0.3},     // parent no taller than the bar: kept, no division by zero
        {0.3, 100, 2, 21, 0.3},
        {0.3, 100, 0, 21, 0.3},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(UpdateFraction(c.share, c.panel, c.parent, c.title), c.expected)
            << c.panel << " of " << c.parent;
}

TEST(PanelLayoutTest, InitialBarsFollowTheShares) {
    const InitialBars bars = InitLayout(404, Shares{0.6, 0.4, 0.1});
    // (1 - 0.1) * 400 = 360 and 0.6 * 400 = 240.
    EXPECT_EQ(bars.outerBar, 360);
    EXPECT_EQ(bars.innerBar, 240);
}

// Writes its own order into the shared int when focused, so the test sees which client got the
// focus.
class FakeFocusClient : public IFocusClient {
public:
    FakeFocusClient(int order, bool visible, int* focused) : m_order(order), m_visible(visible), m_focused(focused) {}
    bool IsVisible() const override { return m_visible; }
    void SetFocus() override { *m_focused = m_order; }
    int GetFocusOrder() const override { return m_order; }

private:
    int m_order;
    bool m_visible;
    int* m_focused;
};

TEST(FocusCyclerTest, TabSkipsHiddenPanesStopsAtGapsAndWraps) {
    int focused = -1;
    FakeFocusClient users(0, true, &focused), calendar(1, true, &focused), bookmarks(2, false, &focused),
        grid(3, true, &focused), filter(4, false, &focused), find(5, false, &focused), bar(6, true, &focused),
        barRight(7, true, &focused);
    FocusCycler cycler;
    for (IFocusClient* c : std::initializer_list<IFocusClient*>{&users, &calendar, &bookmarks, &grid, &filter, &find,
                                                                &bar, &barRight})
        cycler.Register(c);

    // Visible orders are 0, 1, 3, 6 and 7; from order 0 the first Tab reaches 1, 2 is skipped for
    // 3, 4 and 5 for 6, then 7 wraps to 0 and on to 1.
    const int expected[] = {1, 3, 6, 7, 0, 1};  // first Tab to the calendar; hidden panes skipped; 7 wraps to 0
    for (int order : expected) {
        cycler.Next();
        EXPECT_EQ(focused, order);
    }

    // An order nobody holds stops the walk where it is.
    FocusCycler gappy;
    focused = -1;
    gappy.Register(&users);
    gappy.Register(&grid);
    // Users holds 0 and grid 3, so the walk stops at the empty order 1, which still becomes
    // current.
    gappy.Next();
    EXPECT_EQ(focused, -1);
    EXPECT_EQ(gappy.CurrentOrder(), 1);

    // No visible pane at all: eight steps, focus untouched.
    std::vector<FakeFocusClient> allHidden;
    // Every client is added before any is registered, because growing the vector could move them
    // and leave registered pointers dangling.
    for (int order = 0; order < 8; ++order) allHidden.emplace_back(order, false, &focused);
    FocusCycler hidden;
    for (FakeFocusClient& c : allHidden) hidden.Register(&c);
    focused = -1;
    hidden.Next();
    EXPECT_EQ(focused, -1);
    EXPECT_EQ(hidden.CurrentOrder(), 0) << "a full round of eight steps";

    FocusCycler empty;
    empty.Next();
    EXPECT_EQ(empty.CurrentOrder(), 0);
}

}  // namespace

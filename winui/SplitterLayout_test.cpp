/*
 * Checks SplitterLayout's arithmetic without a window: clamping against the minimum pane, how the
 * position follows area changes in proportional and fixed mode, and the pane and bar rectangles in
 * each pane mode. Most cases build their layout through Vertical, whose 4-pixel bar makes the room
 * the width minus 4.
 */
#include "SplitterLayout.h"

#include <gtest/gtest.h>

namespace {

using winui::SplitPanes;
using winui::SplitterLayout;

// An upright splitter with a 4-pixel bar and no edge, so its room is width minus 4. The area is
// set last, after the minimum and the mode it is clamped against.
SplitterLayout Vertical(int width, int minPane, bool proportional = true) {
    SplitterLayout layout(true);
    layout.SetBar(4, 0);
    layout.SetMinPane(minPane);
    layout.SetProportional(proportional);
    layout.SetArea({0, 0, width, 300});
    return layout;
}

TEST(SplitterLayout, PositionIsClampedSoNoPaneGetsNarrowerThanTheMinimum) {
    struct Case {
        const char* name;
        int width, minPane, asked, expected;
    };
    // At width 600 the room is 596, so the right-pane case caps at 596 - 157 = 439. At width 300,
    // two 157-pixel minimums need 314 of a 296 room, so the bar goes to 296 / 2 = 148.
    const Case cases[] = {
        {"inside", 600, 157, 210, 210},
        {"left pane too narrow", 600, 157, 100, 157},
        {"right pane too narrow", 600, 157, 500, 600 - 4 - 157},
        {"negative", 600, 0, -20, 0},
        {"exactly the minimum", 600, 157, 157, 157},
        {"too small for both minimums: the middle", 300, 157, 10, (300 - 4) / 2},
    };
    for (const auto& c : cases) {
        SplitterLayout layout = Vertical(c.width, c.minPane);
        layout.SetPosition(c.asked);
        EXPECT_EQ(layout.Position(), c.expected) << c.name;
    }
}

TEST(SplitterLayout, SizeChangesKeepTheShareOrTheFirstPane) {
    // A room of 400 and a position of 100 give a share of 0.25, so a room of 800 yields 200 and a
    // room of 200 yields 50.
    SplitterLayout proportional = Vertical(404, 0);
    proportional.SetPosition(100);  // a quarter of the room of 400
    proportional.SetArea({0, 0, 804, 300});
    EXPECT_EQ(proportional.Position(), 200);
    proportional.SetArea({0, 0, 204, 300});
    EXPECT_EQ(proportional.Position(), 50);
    // Squeezed below the minimum and back: the share was kept, not the clamp.
    proportional.SetMinPane(80);
    // 0.25 of 200 is 50, raised to the minimum of 80; on growing back, 0.25 of 800 gives 200
    // again.
    proportional.SetArea({0, 0, 204, 300});
    EXPECT_EQ(proportional.Position(), 80);
    proportional.SetArea({0, 0, 804, 300});
    EXPECT_EQ(proportional.Position(), 200);

    SplitterLayout fixed = Vertical(404, 0, false);
    fixed.SetPosition(100);
    fixed.SetArea({0, 0, 804, 300});
    EXPECT_EQ(fixed.Position(), 100);
    // Width 60 leaves a room of 56, the most the first pane can take with a zero minimum.
    fixed.SetArea({0, 0, 60, 300});
    EXPECT_EQ(fixed.Position(), 56) << "clamped to the room left";

    SplitterLayout unset = Vertical(404, 0);
    // With no position set the bar sits at half of the 400 room.
    EXPECT_EQ(unset.Position(), 200) << "the middle until set";

    // Placed before the splitter has a size: kept, then clamped and its
    // share taken from the first real size.
    SplitterLayout early(true);
    early.SetBar(4, 0);
    early.SetMinPane(157);
    early.SetPosition(210);
    // A room of 600 keeps 210, which lies within 157..443, and fixes the share at 0.35; that share
    // gives 420 of the 1200 room.
    early.SetArea({0, 0, 604, 300});
    EXPECT_EQ(early.Position(), 210);
    early.SetArea({0, 0, 1204, 300});
    EXPECT_EQ(early.Position(), 420);
    SplitterLayout tooFar(true);
    tooFar.SetBar(4, 0);
    tooFar.SetMinPane(25);
    tooFar.SetPosition(590);
    tooFar.SetArea({0, 0, 504, 300});
    // 590 exceeds the room of 500, so the bar stops where the second pane keeps its 25-pixel
    // minimum.
    EXPECT_EQ(tooFar.Position(), 500 - 25);
}

TEST(SplitterLayout, PaneAndBarRectanglesForEachPaneMode) {
    SplitterLayout lying(false);
    // Thickness 4 plus edge 4, so the bar spans 8 pixels below position 300.
    lying.SetBar(4, 4);
    lying.SetArea({0, 0, 200, 400});
    lying.SetPosition(300);
    const RECT first = lying.PaneRect(0), second = lying.PaneRect(1), bar = lying.BarRect();
    EXPECT_EQ(first.bottom, 300);
    EXPECT_EQ(bar.top, 300);
    EXPECT_EQ(bar.bottom, 308) << "the edge adds to the thickness";
    EXPECT_EQ(second.top, 308);
    EXPECT_EQ(second.bottom, 400);
    EXPECT_EQ(second.right, 200);
    EXPECT_TRUE(lying.HitsBar({100, 303}));
    // The bar's bottom at 308 lies outside it, as RECT bottoms do.
    EXPECT_FALSE(lying.HitsBar({100, 308}));

    lying.SetPanes(SplitPanes::FirstOnly);
    EXPECT_EQ(lying.PaneRect(0).bottom, 400);
    EXPECT_EQ(lying.PaneRect(1).bottom, lying.PaneRect(1).top) << "hidden pane is empty";
    EXPECT_FALSE(lying.HitsBar({100, 303})) << "no bar while one pane is alone";
    lying.SetPanes(SplitPanes::SecondOnly);
    EXPECT_EQ(lying.PaneRect(1).top, 0);
    lying.SetPanes(SplitPanes::Both);
    EXPECT_EQ(lying.Position(), 300) << "the bar comes back where it was";
}

}  // namespace

/*
 * Table-driven tests of the palette rules, each calling a function on plain values with no window.
 * Expected sizes are written as sums of the 144 by 90 grid, the 10-pixel text padding and the
 * 2-pixel edges, so each one can be traced through MakeLayout.
 */
#include "PaletteLayout.h"

#include <gtest/gtest.h>

namespace {

using namespace palette;

// An edge of 2 on each side, which is why widths and heights add 4 and the grid starts at 2.
const SIZE kEdge{2, 2};

// RECT has no equality operator; this one lets the FitPopup test compare rectangles with ==.
bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

TEST(PaletteLayout, CellsAre144PixelsWideAndCentredUnderWiderTexts) {
    struct Row {
        const char* what;
        SIZE automatic, more;
        bool hasAutomatic, hasMore;
        LONG width, height, gridLeft, gridTop;
    } rows[] = {
        // Short texts: the cells set the width; items 13 + 10 = 23 high.
        {"both, narrow texts", {60, 13}, {80, 12}, true, true, 144 + 4, 23 + 90 + 23 + 4, 2, 2 + 23},
        // The wider text plus 10 sets the width; the cells are centred.
        {"wide More text", {60, 13}, {200, 13}, true, true, 210 + 4, 23 + 90 + 23 + 4, 2 + 33, 2 + 23},
        {"no Automatic", {0, 0}, {80, 15}, false, true, 144 + 4, 90 + 25 + 4, 2, 2},
        {"cells only", {0, 0}, {0, 0}, false, false, 144 + 4, 90 + 4, 2, 2},
    };
    // In the wide row the 200-wide More text makes the inner width 210, so the grid sits 33 pixels
    // in. Without Automatic the grid starts right under the top edge, and More's 15-high text
    // makes a 25-high item.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Layout layout = MakeLayout(row.automatic, row.hasAutomatic, row.more, row.hasMore, kEdge);
        EXPECT_EQ(layout.window.cx, row.width);
        EXPECT_EQ(layout.window.cy, row.height);
        EXPECT_EQ(layout.grid.left, row.gridLeft);
        EXPECT_EQ(layout.grid.top, row.gridTop);
        EXPECT_EQ(layout.grid.right - layout.grid.left, 144);
        EXPECT_EQ(layout.grid.bottom - layout.grid.top, 90);
        // More must start exactly where the cells end.
        if (row.hasMore) {
            EXPECT_EQ(layout.more.top, layout.grid.bottom);
        }
    }
}

TEST(PaletteLayout, HitTestFindsEveryItemAndNothingElse) {
    // With the wide More text the grid starts at x = 35, which leaves gaps beside it for the kNone
    // rows to probe; the cell rows probe offsets 0 and 17 of a cell.
    const Layout layout = MakeLayout({60, 13}, true, {200, 13}, true, kEdge);
    const LONG g = layout.grid.left, t = layout.grid.top;
    struct Row {
        POINT point;
        int item;
    } rows[] = {
        {{5, 5}, kAutomaticItem},
        {{5, layout.more.top + 1}, kMore},
        {{g, t}, 0},
        {{g + 17, t + 17}, 0},
        {{g + 18, t}, 1},
        {{g + 7 * 18 + 17, t}, 7},
        {{g, t + 18}, 8},
        {{g + 7 * 18 + 5, t + 4 * 18 + 5}, 39},
        {{g - 1, t + 5}, kNone},        // left of the cells, beside them in the wide popup
        {{g + 144, t + 5}, kNone},      // right of them
        {{1, 1}, kNone},                // the frame
    };
    for (const Row& row : rows) {
        EXPECT_EQ(HitTest(layout, row.point), row.item) << row.point.x << "," << row.point.y;
        // Every hit point must also lie in that item's drawn rectangle, so HitTest and ItemRect
        // agree.
        if (row.item != kNone) {
            const RECT item = ItemRect(layout, row.item);
            EXPECT_TRUE(PtInRect(&item, row.point)) << row.item;
        }
    }
    // Without text items the grid starts at the edge, so (5, 3) is already in cell 0.
    const Layout bare = MakeLayout({}, false, {}, false, kEdge);
    EXPECT_EQ(HitTest(bare, {5, 3}), 0) << "no Automatic item above the cells";
}

TEST(PaletteLayout, ArrowKeysWalkTheItemsAndSkipMissingOnes) {
    struct Row {
        const char* what;
        bool hasAutomatic, hasMore;
        int from;
        UINT key;
        int to;
    } rows[] = {
        {"none back", true, true, kNone, VK_LEFT, kMore},
        {"none forward", true, true, kNone, VK_DOWN, kAutomaticItem},
        {"automatic back", true, true, kAutomaticItem, VK_UP, kMore},
        {"automatic forward", true, true, kAutomaticItem, VK_RIGHT, 0},
        {"more back", true, true, kMore, VK_LEFT, 39},
        {"more forward", true, true, kMore, VK_RIGHT, kAutomaticItem},
        {"right", true, true, 5, VK_RIGHT, 6},
        {"down", true, true, 5, VK_DOWN, 13},
        {"up off the top", true, true, 5, VK_UP, kAutomaticItem},
        {"left off the first", true, true, 0, VK_LEFT, kAutomaticItem},
        {"right off the last", true, true, 39, VK_RIGHT, kMore},
        {"down off the bottom", true, true, 35, VK_DOWN, kMore},
        {"no automatic: none forward", false, true, kNone, VK_RIGHT, 0},
        {"no automatic: more forward", false, true, kMore, VK_RIGHT, 0},
        {"no automatic: up off the top", false, true, 2, VK_UP, kMore},
        {"no more: none back", true, false, kNone, VK_LEFT, 39},
        {"no more: automatic back", true, false, kAutomaticItem, VK_LEFT, 39},
        {"no more: right off the last", true, false, 39, VK_RIGHT, kAutomaticItem},
        {"neither: right off the last", false, false, 39, VK_RIGHT, 0},
        {"neither: left off the first", false, false, 0, VK_LEFT, 39},
        {"other key", true, true, 7, VK_HOME, 7},
    };
    // Rows with missing items check that a step lands on the next item that exists; with neither
    // text item, 39 Right wraps to cell 0 and 0 Left to 39.
    for (const Row& row : rows)
        EXPECT_EQ(MoveHot(row.from, row.key, row.hasAutomatic, row.hasMore), row.to) << row.what;
}

TEST(PaletteLayout, InitialPickPrefersAutomaticThenTheCellThenMore) {
    struct Row {
        COLORREF current;
        bool hasAutomatic, hasMore;
        int picked;
    } rows[] = {
        {kAutomatic, true, true, kAutomaticItem},
        {kAutomatic, false, true, kMore},
        {0x000000, true, true, 0},
        {0xFFFFFF, true, true, 39},
        {0x98FB98, true, true, 35},
        {0x123456, true, true, kMore},
        {0x123456, true, false, kNone},
    };
    // 0x98FB98 is entry 35, and 0x123456 is in no entry, so it falls to More, or to kNone when
    // More is absent.
    for (const Row& row : rows)
        EXPECT_EQ(InitialPick(row.current, row.hasAutomatic, row.hasMore), row.picked) << std::hex << row.current;
}

TEST(PaletteLayout, PopupStaysInsideTheWorkAreaAndOpensAboveWhenBelowIsFull) {
    const RECT work{0, 0, 1000, 700};
    // The button's bottom at 623 is where a popup below it starts; a 150-high popup from there
    // passes 700 and moves up to 450..600.
    const RECT button{100, 600, 180, 623};
    struct Row {
        const char* what;
        RECT popup, expected;
    } rows[] = {
        {"fits", {100, 200, 250, 350}, {100, 200, 250, 350}},
        {"past the bottom: above the button", {100, 623, 250, 773}, {100, 450, 250, 600}},
        {"past the right edge", {900, 100, 1050, 250}, {850, 100, 1000, 250}},
        {"past the left edge", {-20, 100, 130, 250}, {0, 100, 150, 250}},
    };
    for (const Row& row : rows) {
        const RECT fitted = FitPopup(row.popup, button, work);
        EXPECT_TRUE(fitted == row.expected) << row.what << ": " << fitted.left << "," << fitted.top << ","
                                            << fitted.right << "," << fitted.bottom;
    }
}

TEST(PaletteLayout, TheTableHoldsFortyDistinctColours) {
    // Each of the 780 pairs is compared once.
    for (int i = 0; i < kColourCount; ++i)
        for (int j = i + 1; j < kColourCount; ++j) EXPECT_NE(kColours[i].colour, kColours[j].colour) << i << " " << j;
    // White menu and black highlight isolate the menu weight: 255 * 207 / 256 = 206.
    EXPECT_EQ(PickedFill(RGB(255, 255, 255), RGB(0, 0, 0)), RGB(206, 206, 206));
}

}  // namespace

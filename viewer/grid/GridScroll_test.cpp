#include "GridScroll.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace gridscroll;

RowPitch Pitches(std::vector<int> heights) {
    return [heights](std::size_t i) { return heights.at(i); };
}

TEST(GridScroll, TotalUnitsFirstRowAndOffset) {
    struct Case {
        std::size_t rows;
        double unit;
        int total;
    };
    for (const Case& c : {Case{0, 500, 1}, Case{1, 500, 501}, Case{3, 500, 1501}, Case{3, 612.5, 1838},
                          Case{1000000, 500, 500000001}})
        EXPECT_EQ(TotalUnits(c.rows, c.unit), c.total) << c.rows << " rows at " << c.unit;

    struct Offset {
        int pos;
        int drawnHeight;
        std::size_t first;
        int offset;
    };
    for (const Offset& c : {Offset{0, 60, 0, 0}, Offset{250, 60, 0, -30}, Offset{499, 60, 0, -59},
                            Offset{500, 60, 1, 0}, Offset{1125, 40, 2, -10}}) {
        EXPECT_EQ(FirstDrawn(c.pos, 500), c.first) << c.pos;
        EXPECT_EQ(FirstRowOffset(c.pos, 500, c.drawnHeight), c.offset) << c.pos;
    }
}

TEST(GridScroll, UnitGrowsOnlyPastItsValueAndPitchIsNeverZero) {
    EXPECT_EQ(GrownUnit(500, 400), 500);
    EXPECT_EQ(GrownUnit(500, 500), 500);
    EXPECT_EQ(GrownUnit(500, 501), 501);
    EXPECT_EQ(GrownUnit(700, 650), 700);
    // A row that measured nothing still has a pitch, so units per pixel
    // stay finite.
    EXPECT_EQ(PitchOf(0, 0), 1);
    EXPECT_EQ(PitchOf(0, 1), 1);
    EXPECT_EQ(PitchOf(40, 3), 42);
}

TEST(GridScroll, LastPageSlackAndRange) {
    struct Case {
        const char* name;
        std::vector<int> pitches;
        int client;
        double slack;
        std::size_t stoppedAt;
        bool shown;
    };
    const Case cases[] = {
        // Everything fits: each row adds U - h, and the bar stays hidden.
        {"fits", {100, 100}, 300, 800, 0, false},
        // The third row from the end crosses the top: 50 of its 100 pixels
        // are visible, adding 50 x (500 / 100 - 1).
        {"crosses", {100, 100, 100, 100}, 250, 400 + 400 + 200, 1, true},
        // A single row taller than the view.
        {"tall", {100, 1000}, 400, 400 * (500.0 / 1000 - 1), 1, true},
        // A row of no height is taken as one pixel, never a division by 0.
        {"zero height", {0, 100, 100}, 200, 800, 0, true},
        {"no client height", {0}, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        const LastPage page = LastPageSlack(c.pitches.size(), c.client, 500, Pitches(c.pitches));
        EXPECT_DOUBLE_EQ(page.slack, c.slack) << c.name;
        EXPECT_EQ(page.stoppedAt, c.stoppedAt) << c.name;
        const ScrollRange range = RangeFor(c.pitches.size(), c.client, 500, page.slack);
        EXPECT_EQ(range.shown, c.shown) << c.name;
        if (range.shown) {
            EXPECT_EQ(range.max, TotalUnits(c.pitches.size(), 500)) << c.name;
            EXPECT_EQ(range.page, static_cast<int>(page.slack + c.client + 1)) << c.name;
        }
    }
    EXPECT_FALSE(RangeFor(0, 300, 500, 0).shown) << "no rows, no bar";
}

TEST(GridScroll, UnitsAboveAndScrollingARowIntoView) {
    // Rows of 100 pixels, a view of 250: row 5 on the last line shows half
    // of row 3 above rows 4 and 5.
    const RowPitch pitch = Pitches({100, 100, 100, 100, 100, 100});
    struct Case {
        std::size_t row;
        int client;
        int unitsAbove;
    };
    for (const Case& c : {Case{5, 250, 750}, Case{5, 300, 1000}, Case{1, 250, 1000}, Case{0, 50, -250}})
        EXPECT_EQ(UnitsAbove(c.row, c.client, 500, pitch), c.unitsAbove) << c.row << " in " << c.client;

    // Row 5 on the last line: its top 750 units above the view's bottom row.
    EXPECT_EQ(PositionForLastLine(5, 500, 750), 1750);
    // Into view: above moves up to it, below moves down to the last line,
    // visible stays.
    struct Show {
        std::size_t index;
        int pos;
        int expected;
    };
    for (const Show& s : {Show{1, 1500, 500}, Show{5, 0, 1750}, Show{4, 1500, 1500}})
        EXPECT_EQ(PositionToShow(s.index, s.pos, 500, 750), s.expected) << s.index << " at " << s.pos;
}

TEST(GridScroll, RowTopFollowsTheDrawnRows) {
    // Drawn heights 61, 41, 81; rows share one border pixel.
    const RowPitch drawn = Pitches({61, 41, 81, 21});
    struct Case {
        std::size_t row;
        int pos;
        int top;
    };
    const Case cases[] = {
        {0, 0, 0}, {1, 0, 60}, {2, 0, 100},
        // Half of row 0 scrolled away.
        {0, 250, -30}, {1, 250, 30}, {2, 250, 70},
        // Row 1 first: row 0 lies above the client top.
        {1, 500, 0}, {0, 500, -60}, {3, 500, 120},
    };
    for (const Case& c : cases) EXPECT_EQ(RowTop(c.row, c.pos, 500, drawn), c.top) << c.row << " at " << c.pos;
}

TEST(GridScroll, VerticalScrollDecisions) {
    struct Case {
        const char* name;
        int code;
        ScrollInfo info;  // pos, page, min, max, track
        bool shown;
        ScrollAction action;
        int pos;
    };
    const Case cases[] = {
        {"line up at 1", SB_LINEUP, {1, 400, 0, 5001, 0}, true, ScrollAction::ReachStart, 0},
        {"line up at 250", SB_LINEUP, {250, 400, 0, 5001, 0}, true, ScrollAction::ReachStart, 0},
        {"line up at 251", SB_LINEUP, {251, 400, 0, 5001, 0}, true, ScrollAction::Move, 1},
        {"line up at 0", SB_LINEUP, {0, 400, 0, 5001, 0}, false, ScrollAction::ReachStart, 0},
        {"line down", SB_LINEDOWN, {1000, 400, 0, 5001, 0}, true, ScrollAction::Move, 1250},
        {"line down at the end", SB_LINEDOWN, {4351, 400, 0, 5001, 0}, true, ScrollAction::ReachEnd, 0},
        {"page up", SB_PAGEUP, {1000, 400, 0, 5001, 0}, true, ScrollAction::Move, 600},
        {"page up to the top", SB_PAGEUP, {400, 400, 0, 5001, 0}, true, ScrollAction::ReachStart, 0},
        {"page up without a bar", SB_PAGEUP, {0, 0, 0, 0, 0}, false, ScrollAction::None, 0},
        {"page down", SB_PAGEDOWN, {1000, 400, 0, 5001, 0}, true, ScrollAction::Move, 1400},
        {"page down near the end", SB_PAGEDOWN, {4201, 400, 0, 5001, 0}, true, ScrollAction::ReachEnd, 0},
        {"page down without a bar", SB_PAGEDOWN, {0, 0, 0, 0, 0}, false, ScrollAction::None, 0},
        {"thumb to the top", SB_THUMBTRACK, {900, 400, 0, 5001, 0}, true, ScrollAction::ReachStart, 0},
        {"thumb at the top", SB_THUMBTRACK, {0, 400, 0, 5001, 0}, true, ScrollAction::Move, 0},
        {"thumb in the middle", SB_THUMBTRACK, {900, 400, 0, 5001, 2000}, true, ScrollAction::Move, 2000},
        {"thumb to the bottom", SB_THUMBTRACK, {900, 400, 0, 5001, 4601}, true, ScrollAction::ReachEnd, 0},
        {"thumb already at the bottom", SB_THUMBTRACK, {4601, 400, 0, 5001, 4601}, true, ScrollAction::Move,
         4601},
        {"other codes", SB_ENDSCROLL, {900, 400, 0, 5001, 0}, true, ScrollAction::None, 0},
    };
    for (const Case& c : cases) {
        const ScrollStep step = DecideVScroll(c.code, c.info, c.shown);
        EXPECT_EQ(step.action, c.action) << c.name;
        if (c.action == ScrollAction::Move) {
            EXPECT_EQ(step.pos, c.pos) << c.name;
        }
    }
}

TEST(GridScroll, PositionAfterAPageAtOneEnd) {
    struct Case {
        const char* name;
        bool atStart;
        std::size_t before;
        std::size_t after;
        int min;
        int max;
        int pos;
    };
    const Case cases[] = {
        // 50 older rows in front of 50: the old rows take the lower half.
        {"older page", true, 50, 100, 0, 50001, 25001},
        {"newer page", false, 50, 100, 0, 50001, 25000},
        {"nothing added", true, 50, 50, 0, 25001, 0},
        // The list emptied during the call: no division by zero.
        {"emptied at the start", true, 50, 0, 0, 25001, 0},
        {"emptied at the end", false, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PositionAfterReach(c.atStart, c.before, c.after, c.min, c.max), c.pos) << c.name;
}

}  // namespace

/*
 * Checks the grid's layout, scrolling and paging logic on a deque of SizedRow rows whose measured
 * height is simply their height field. The fixture builds one GridView whose measure callback only
 * counts calls and whose reach callback records which end was reached. While m_olderPages is above
 * zero, that callback also prepends fifty 60-pixel rows with ids just below the current oldest.
 * Each test fills m_rows and hands it over with SetList. It then drives ResetView, SetPosition,
 * VScroll or MoveCurrent and checks the drawn rows, the scroll range, the selection and the reach
 * counts.
 */
#include "GridView.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

// A test row: id stands for the message id, height for the measured height, generation for the
// layout stamp and selected for the selection flag, while measured counts how often the measure
// callback ran for it.
struct SizedRow {
    int id = 0;
    int height = 0;
    int generation = 0;
    bool selected = false;
    int measured = 0;
};

}  // namespace

// Maps the grid's row accessors onto SizedRow's plain fields, the same shape the message row gets
// in GridRowAccess.h.
template <>
struct GridRowAccess<SizedRow> {
    static bool Selected(const SizedRow& row) { return row.selected; }
    static void SetSelected(SizedRow& row, bool on) { row.selected = on; }
    static int MessageId(const SizedRow& row) { return row.id; }
    static int Height(const SizedRow& row) { return row.height; }
    static int Generation(const SizedRow& row) { return row.generation; }
    static void SetGeneration(SizedRow& row, int generation) { row.generation = generation; }
};

namespace {

using RowList = std::deque<std::unique_ptr<SizedRow>>;

// Rows measure to their `height`; the owner holds older pages that the grid
// gets when it reaches the start.
class GridViewTest : public testing::Test {
protected:
    // The measure callback ignores the width and only counts calls; the reach callback forwards to
    // Reach. Every test has a 400 by 450 client, and the expected bottoms and page counts below
    // rely on that.
    GridViewTest()
        : m_view([](SizedRow& row, int) { ++row.measured; },
                 [this](bool atStart) { return Reach(atStart); }) {
        m_view.SetClient(400, 450);
    }

    // Appends rows of one height with consecutive ids; Fill(20, 100) gives ids 1000 to 1019,
    // leaving room below 1000 for older pages.
    void Fill(int count, int height, int firstId = 1000) {
        for (int i = 0; i < count; ++i) m_rows.push_back(std::make_unique<SizedRow>(SizedRow{firstId + i, height}));
    }
    // Counts each call, then adds rows only for a reach at the start while a page is left: fifty
    // 60-pixel rows pushed to the front, ids oldest-1 down to oldest-50, so the list stays oldest
    // first. With oldest 1000 the new front is 950. Returns whether rows were added.
    bool Reach(bool atStart) {
        ++m_reaches[atStart ? 0 : 1];
        if (!atStart || m_olderPages == 0) return false;
        --m_olderPages;
        // An empty list gets the page below 1000, so ids keep their order.
        const int oldest = m_rows.empty() ? 1000 : m_rows.front()->id;
        for (int i = 1; i <= 50; ++i) m_rows.push_front(std::make_unique<SizedRow>(SizedRow{oldest - i, 60}));
        return true;
    }

    RowList m_rows;
    int m_olderPages = 0;
    // Index 0 counts reaches at the start, index 1 at the end.
    int m_reaches[2] = {0, 0};
    // Declared after the fields its callbacks use, so they exist when the view is built and
    // outlive it.
    GridView<SizedRow, RowList> m_view;
};

// With no rows there is nothing to scroll, no current row and no hit, and neither end is reported
// as reached.
TEST_F(GridViewTest, AnEmptyListHasNoBarNoCurrentRowAndIgnoresScrolling) {
    m_view.SetList(&m_rows);
    m_view.ResetView(false, false);
    EXPECT_FALSE(m_view.Range().shown);
    EXPECT_FALSE(m_view.Selection().HasCurrent());
    EXPECT_FALSE(m_view.VScroll(SB_LINEUP, 0));
    EXPECT_FALSE(m_view.MoveCurrent(true));
    // The type is parenthesized so its template comma does not split the macro arguments.
    EXPECT_EQ(m_view.HitTest(10), (GridView<SizedRow, RowList>::npos));
    EXPECT_TRUE(m_view.VisibleRows().empty());
    EXPECT_EQ(m_reaches[0] + m_reaches[1], 0);
}

// 20 rows of 100 pixels make 2000 pixels in a 450-pixel client; resetting makes the last row, id
// 1019, current and scrolls so it ends at the client bottom within two pixels.
TEST_F(GridViewTest, ResetViewShowsTheNewestRowOnTheLastLine) {
    Fill(20, 100);
    m_view.SetList(&m_rows);
    m_view.ResetView(false, false);
    ASSERT_TRUE(m_view.Selection().HasCurrent());
    EXPECT_EQ(m_view.Selection().CurrentRow()->id, 1019);
    const auto drawn = m_view.VisibleRows();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().index, 19u);
    EXPECT_NEAR(drawn.back().bottom, 450, 2) << "the newest row ends at the client bottom";
    EXPECT_TRUE(m_view.Range().shown);
    // Rows far from the view were never measured.
    EXPECT_EQ(m_rows.front()->measured, 0);
}

// At several positions, RowTop of each drawn row must equal the top used for drawing, and a point
// one pixel lower must hit the same row. An internal leading is set so any offset it adds has to
// agree in both.
TEST_F(GridViewTest, RowTopAndHitTestAgreeWithTheDrawnRows) {
    Fill(30, 70);
    m_view.SetInternalLeading(3);
    m_view.SetList(&m_rows);
    for (int pos : {0, 130, 777, 4321}) {
        m_view.SetPosition(pos);
        for (const auto& drawn : m_view.VisibleRows()) {
            EXPECT_EQ(m_view.RowTop(drawn.index), drawn.top) << pos;
            // Enter opens the viewer through a double click at top + 1.
            if (drawn.top + 1 >= 0 && drawn.top + 1 < 450) {
                EXPECT_EQ(m_view.HitTest(drawn.top + 1), drawn.index) << pos;
            }
        }
    }
}

// Each case resets the start counter, so exactly one VScroll is measured per case.
TEST_F(GridViewTest, ScrollingPastTheTopAsksForTheOlderPage) {
    Fill(20, 100);
    m_view.SetList(&m_rows);
    struct Case {
        int pos;
        int code;
        bool asks;
    };
    // Line up at 1 to 250 and page up at the top ask; line up from 251 moves.
    for (const Case& c : {Case{251, SB_LINEUP, false}, Case{250, SB_LINEUP, true}, Case{1, SB_LINEUP, true},
                          Case{0, SB_PAGEUP, true}}) {
        m_reaches[0] = 0;
        m_view.SetPosition(c.pos);
        EXPECT_TRUE(m_view.VScroll(c.code, 0));
        EXPECT_EQ(m_reaches[0], c.asks ? 1 : 0) << c.pos;
        if (c.asks) {
            EXPECT_EQ(m_view.Position(), 0) << "nothing older: the view stays at the top";
        }
    }

    // An older page: the 20 rows that were shown keep their share of the
    // range at its end.
    m_olderPages = 1;
    // From position 100 a line up reaches the start and gets 50 more rows, 70 in all. The old 20
    // rows must then hold the last 20/70 of the range, so the position is max minus that share,
    // truncated to int.
    m_view.SetPosition(100);
    m_view.VScroll(SB_LINEUP, 0);
    EXPECT_EQ(m_rows.size(), 70u);
    const int expected = m_view.Range().max - static_cast<int>(20.0 / 70.0 * m_view.Range().max);
    EXPECT_EQ(m_view.Position(), expected);
}

// Three 100-pixel rows fit in 450 pixels: there is no bar, and page up neither moves nor asks for
// older rows. Moving up from the first row does ask, and the current row becomes the newest of the
// added page, id 999.
TEST_F(GridViewTest, AListThatFitsIgnoresTheWheelAndUpOnTheFirstRowAsks) {
    Fill(3, 100);
    m_olderPages = 1;
    m_view.SetList(&m_rows);
    EXPECT_FALSE(m_view.Range().shown);
    EXPECT_FALSE(m_view.VScroll(SB_PAGEUP, 0));
    EXPECT_EQ(m_reaches[0], 0);

    m_view.Selection().SelectOnly(m_view.At(0));
    EXPECT_TRUE(m_view.MoveCurrent(true));
    EXPECT_EQ(m_reaches[0], 1);
    EXPECT_EQ(m_view.Selection().CurrentRow()->id, 999) << "the newest row of the older page";

    // With no older page the selection stays.
    m_view.Selection().SelectOnly(m_view.At(0));
    // m_olderPages is 0 by now, so Reach adds nothing and MoveCurrent reports no move.
    EXPECT_FALSE(m_view.MoveCurrent(true));
    EXPECT_EQ(m_view.Selection().CurrentRow(), m_view.At(0));
}

// Paging through rows of unequal height: every row passes through the view
// both ways, whatever page the taller rows (a day's first message with its
// date band) fall on.
TEST_F(GridViewTest, PagingEitherWayShowsEveryRowWhereverTallRowsFall) {
    struct Case {
        const char* name;
        std::vector<int> tall;  // indices of 130-pixel rows among 40-pixel ones
    };
    // Each case changes which of the 60 rows are 130 pixels tall, moving page boundaries onto and
    // around them.
    const Case cases[] = {
        {"no tall row", {}},
        {"a tall row on an early page", {13}},
        {"a tall row just below the first page", {11}},
        {"tall rows next to each other", {20, 21, 22}},
        {"a tall row on the page before the last", {44}},
        {"a tall first and last row", {0, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_rows.clear();
        // 60 rows of 40 pixels give 2400 pixels, a little over five pages of 450.
        Fill(60, 40);
        for (int index : c.tall) m_rows[index]->height = 130;
        m_view.SetList(&m_rows);
        // Pages in one direction until the goal row has been at least partly on screen, marking
        // every row that was; the goal is the last row going down and the first going up. The cap
        // of 100 pages ends the loop if paging stalls.
        const auto seenWhilePaging = [this](int code) {
            std::vector<bool> seen(m_rows.size(), false);
            const std::size_t goal = code == SB_PAGEDOWN ? m_rows.size() - 1 : 0;
            for (int pages = 0; pages < 100; ++pages) {
                bool reached = false;
                for (const auto& drawn : m_view.VisibleRows()) {
                    // Rows wholly above or below the client do not count as seen.
                    if (drawn.bottom <= 0 || drawn.top >= m_view.ClientHeight()) continue;
                    seen[drawn.index] = true;
                    reached = reached || drawn.index == goal;
                }
                if (reached) break;
                m_view.VScroll(code, 0);
            }
            return seen;
        };
        m_view.SetPosition(0);
        const std::vector<bool> down = seenWhilePaging(SB_PAGEDOWN);
        // Paging up starts from the range maximum, the far end of the list.
        m_view.SetPosition(m_view.Range().max);
        const std::vector<bool> up = seenWhilePaging(SB_PAGEUP);
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            EXPECT_TRUE(down[i]) << "Page Down never showed row " << i;
            EXPECT_TRUE(up[i]) << "Page Up never showed row " << i;
        }
    }
}

// One 700-pixel row among 100-pixel ones raises the unit to 700. TakeUnitGrew reports the growth
// once and then clears it, and a second layout does not report it again. The range spans five
// units plus one: 5 * 700 + 1 = 3501.
TEST_F(GridViewTest, ATallRowRaisesTheUnitOnce) {
    Fill(5, 100);
    m_rows[2]->height = 700;
    m_view.SetList(&m_rows);
    EXPECT_EQ(m_view.Unit(), 700);
    EXPECT_TRUE(m_view.TakeUnitGrew());
    EXPECT_FALSE(m_view.TakeUnitGrew());
    m_view.RecalcLayout();
    EXPECT_FALSE(m_view.TakeUnitGrew()) << "measured once per layout generation";
    EXPECT_EQ(m_view.Range().max, 5 * 700 + 1);
}

// Four rows of height 0 still yield drawn rows, and resetting makes the newest, id 1003, current.
TEST_F(GridViewTest, RowsOfNoHeightAndAListEmptiedByTheOwner) {
    Fill(4, 0);
    m_view.SetList(&m_rows);
    EXPECT_FALSE(m_view.VisibleRows().empty());
    m_view.ResetView(false, false);
    EXPECT_EQ(m_view.Selection().CurrentRow()->id, 1003);

    // The owner drops its rows while the grid asks for a page.
    RowList rows;
    for (int i = 0; i < 30; ++i) rows.push_back(std::make_unique<SizedRow>(SizedRow{i, 100}));
    // A separate view whose reach callback empties its own list and reports nothing added; after
    // the load from position 3000 the view must be back at 0 with no rows.
    GridView<SizedRow, RowList> view([](SizedRow&, int) {},
                                     [&rows](bool) {
                                         rows.clear();
                                         return false;
                                     });
    view.SetClient(400, 450);
    view.SetList(&rows);
    view.SetPosition(3000);
    view.LoadPageAtEnd(true);
    EXPECT_EQ(view.Position(), 0);
    EXPECT_EQ(view.Count(), 0u);
}

}  // namespace

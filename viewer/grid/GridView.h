#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "GridScroll.h"
#include "GridSelection.h"

// The message grid apart from its window: the shown row list, the scroll
// position in units, lazy row measuring, the geometry the grid paints and
// hit-tests with, and the selection. The window turns its messages into
// these calls and paints what VisibleRows reports.
//
// Besides GridSelection's needs, GridRowAccess<Row> gives Height(row),
// Generation(row) and SetGeneration(row, g); `measure` sets a row's height.
//
// `reach` asks the rows' owner for a page at one end (true at the start);
// it answers whether rows were added to the shown list.
template <class Row, class List>
class GridView {
public:
    using Access = GridRowAccess<Row>;
    using Measure = std::function<void(Row& row, int width)>;
    using ReachPage = std::function<bool(bool atStart)>;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    struct DrawnRow {
        Row* row;
        std::size_t index;
        int top;
        int bottom;
    };

    GridView(Measure measure, ReachPage reach) : m_measure(std::move(measure)), m_reach(std::move(reach)) {}

    GridSelection<Row, List>& Selection() { return m_selection; }
    const GridSelection<Row, List>& Selection() const { return m_selection; }
    std::size_t Count() const { return m_selection.Count(); }
    Row* At(std::size_t index) const { return m_selection.At(index); }

    void SetClient(int width, int height) {
        m_width = width;
        m_height = height;
    }
    void SetInternalLeading(int leading) { m_leading = leading; }
    int ClientHeight() const { return m_height; }
    int InternalLeading() const { return m_leading; }

    double Unit() const { return m_unit; }
    int Position() const { return m_pos; }
    const gridscroll::ScrollRange& Range() const { return m_range; }
    // Whether measuring raised the unit since the last call (the window
    // then lays out once more).
    bool TakeUnitGrew() {
        const bool grew = m_unitGrew;
        m_unitGrew = false;
        return grew;
    }
    // Rows are measured again the next time they are needed.
    void InvalidateLayout() { ++m_generation; }

    // Shows a list that someone else owns.
    void SetList(List* rows) {
        m_selection.SetList(rows);
        RecalcLayout();
    }
    // No list, no selection, position 0; no pointer to any row is kept.
    void Drop() {
        m_selection.DropAll();
        m_pos = 0;
        RecalcLayout();
    }

    void RecalcLayout() {
        m_range = {};
        if (Count() == 0) {
            m_pos = 0;
            return;
        }
        const auto pitch = [this](std::size_t i) { return Pitch(i); };
        const gridscroll::LastPage page = gridscroll::LastPageSlack(Count(), m_height, m_unit, pitch);
        for (std::size_t i = page.stoppedAt, n = 0; i > 0 && n < 5; --i, ++n) Pitch(i - 1);
        m_range = gridscroll::RangeFor(Count(), m_height, m_unit, page.slack);
        SetPosition(m_pos);
    }

    // Keeps the position inside what the scroll bar allows.
    void SetPosition(int pos) {
        const int last = m_range.shown ? std::max(0, m_range.max - m_range.page + 1) : 0;
        m_pos = std::clamp(pos, 0, last);
    }

    // The rows to paint, from the first drawn one to the first that reaches
    // below the client bottom; rows share their border line.
    std::vector<DrawnRow> VisibleRows() {
        std::vector<DrawnRow> rows;
        if (Count() == 0) return rows;
        const std::size_t first = std::min(gridscroll::FirstDrawn(m_pos, m_unit), Count() - 1);
        for (std::size_t i = first, n = 0; i > 0 && n < 5; --i, ++n) Pitch(i - 1);
        int y = gridscroll::FirstRowOffset(m_pos, m_unit, Drawn(first));
        for (std::size_t i = first; i < Count(); ++i) {
            const int bottom = y + Drawn(i);
            rows.push_back({At(i), i, y, bottom});
            if (bottom > m_height) break;
            y = bottom - 1;
        }
        return rows;
    }

    // The row at a client point's y, npos for none.
    std::size_t HitTest(int y) {
        for (const DrawnRow& drawn : VisibleRows())
            if (y >= drawn.top && y < drawn.bottom) return drawn.index;
        return npos;
    }

    // The drawn top of a row in client pixels.
    int RowTop(std::size_t index) {
        return gridscroll::RowTop(index, m_pos, m_unit, [this](std::size_t i) { return Drawn(i); });
    }

    // The current row on the last line of the view.
    void EnsureCurrentVisible() {
        const std::size_t index = m_selection.CurrentIndex();
        if (index == npos) return;
        SetPosition(gridscroll::PositionForLastLine(index, m_unit, UnitsAbove(index)));
    }
    void ScrollIntoView(std::size_t index) {
        SetPosition(gridscroll::PositionToShow(index, m_pos, m_unit, UnitsAbove(index)));
    }

    // A WM_VSCROLL. Answers whether anything was decided (the window then
    // repaints).
    bool VScroll(int code, int track) {
        if (Count() == 0) return false;
        const gridscroll::ScrollInfo info{m_pos, m_range.page, 0, m_range.max, track};
        const gridscroll::ScrollStep step = gridscroll::DecideVScroll(code, info, m_range.shown);
        // A page is as many units as the last page has rows; where rows are
        // taller (a day's first message with its date band) that is more
        // than a view, so a page stops where the present view ends or starts.
        const gridscroll::PageDirection paging = gridscroll::PageDirectionOf(code);
        const bool down = paging == gridscroll::PageDirection::Down;
        const ViewEdge edge = paging != gridscroll::PageDirection::None ? EdgeOfView(down) : ViewEdge{};
        switch (step.action) {
        case gridscroll::ScrollAction::Move:
            SetPosition(step.pos);
            break;
        case gridscroll::ScrollAction::ReachStart:
            LoadPageAtEnd(true);
            break;
        case gridscroll::ScrollAction::ReachEnd:
            LoadPageAtEnd(false);
            break;
        default:
            return false;
        }
        KeepEdgeInView(edge, down);
        return true;
    }

    // Asks for the page at one end and keeps the old rows where they were
    // in the range.
    void LoadPageAtEnd(bool atStart) {
        if (!m_reach) return;
        const std::size_t before = Count();
        m_reach(atStart);
        const std::size_t after = Count();
        RecalcLayout();
        SetPosition(gridscroll::PositionAfterReach(atStart, before, after, 0, m_range.max));
    }

    // Where the view is, told by the first drawn row's message, so it
    // survives the owner putting rows anywhere in the list (rows made again
    // included); `atEnd`: the list's last row is on the last line.
    struct Place {
        bool any = false;
        int messageId = 0;
        double intoRow = 0;  // the part of the row above the view (0 to 1)
        bool atEnd = false;
    };
    Place TakePlace() {
        if (Count() == 0) return {};
        const std::size_t first = std::min(gridscroll::FirstDrawn(m_pos, m_unit), Count() - 1);
        const std::vector<DrawnRow> rows = VisibleRows();
        const bool atEnd = !rows.empty() && rows.back().index + 1 == Count() && rows.back().bottom <= m_height + 1;
        return {true, Access::MessageId(*At(first)), (m_pos - static_cast<double>(first) * m_unit) / m_unit, atEnd};
    }
    // After the owner put rows into the list: the same first row at the same
    // place, or at the list's end the newest row on the last line.
    void KeepPlace(const Place& place) {
        RecalcLayout();
        if (!place.any || Count() == 0) return;
        if (place.atEnd) {
            const std::size_t last = Count() - 1;
            SetPosition(gridscroll::PositionForLastLine(last, m_unit, UnitsAbove(last)));
            return;
        }
        for (std::size_t i = 0; i < Count(); ++i) {
            if (Access::MessageId(*At(i)) != place.messageId) continue;
            SetPosition(static_cast<int>(std::lround((static_cast<double>(i) + place.intoRow) * m_unit)));
            return;
        }
    }
    // Up or Down: at an end the owner is asked for a page first.
    bool MoveCurrent(bool up) {
        if (!m_selection.HasCurrent()) return false;
        const bool atEnd = up ? m_selection.AtFirst() : m_selection.AtLast();
        if (atEnd) {
            if (!m_reach || !m_reach(up)) return false;
            RecalcLayout();
        }
        if (!m_selection.Move(up)) return false;
        ScrollIntoView(m_selection.CurrentIndex());
        return true;
    }

    // The newest row becomes current and sits on the last line, unless a
    // row is current already.
    void ResetView(bool ctrlDown, bool shiftDown) {
        RecalcLayout();
        if (m_selection.HasCurrent() || Count() == 0) return;
        Row* newest = At(Count() - 1);
        m_selection.SelectOnly(newest);
        EnsureCurrentVisible();
        m_selection.Click(newest, ctrlDown, shiftDown);
    }

    // Clears the selection and makes the row current on the last line.
    bool MakeCurrent(Row* row) {
        m_selection.Clear();
        if (!row || m_selection.IndexOf(row) == npos) return false;
        m_selection.SelectOnly(row);
        EnsureCurrentVisible();
        return true;
    }

private:
    // A point of the list: `units` into the row (at `index` when measured).
    struct ViewEdge {
        const Row* row = nullptr;
        std::size_t index = 0;
        double units = 0;
    };

    // The present view's bottom (the latest start of the next page down) or
    // its top (where the next page up must still reach).
    ViewEdge EdgeOfView(bool bottom) {
        if (m_height <= 0) return {};
        const std::vector<DrawnRow> rows = VisibleRows();
        if (rows.empty()) return {};
        const DrawnRow& drawn = bottom ? rows.back() : rows.front();
        const int height = std::max(1, drawn.bottom - drawn.top);
        const int into = std::clamp(bottom ? m_height - drawn.top : -drawn.top, 0, height);
        return {drawn.row, drawn.index, into * m_unit / height};
    }

    // After a page: down, the view starts no later than the old bottom; up,
    // it reaches at least the old top. Rows a page loaded at either end
    // move the edge's row; a list replaced by the owner keeps the page.
    void KeepEdgeInView(const ViewEdge& edge, bool down) {
        if (!edge.row) return;
        const std::size_t count = Count();
        std::size_t index = edge.index;
        if (index >= count || At(index) != edge.row) {
            index = m_selection.IndexOf(edge.row);
            if (index == npos) return;
        }
        if (down) {
            const int latest = static_cast<int>(std::floor(static_cast<double>(index) * m_unit + edge.units));
            if (m_pos > latest) SetPosition(latest);
            return;
        }
        const int earliest = PositionEndingAt(index, edge.units);
        if (m_pos < earliest) SetPosition(earliest);
    }

    // The position whose view ends `units` into row `index`.
    int PositionEndingAt(std::size_t index, double units) {
        int above = m_height - static_cast<int>(std::floor(units * Drawn(index) / m_unit));
        if (above <= 0) {
            return static_cast<int>(std::ceil(static_cast<double>(index) * m_unit - above * m_unit / Drawn(index)));
        }
        for (std::size_t i = index; i > 0; --i) {
            const int pitch = Drawn(i - 1) - 1;  // rows share their border line
            if (above <= pitch)
                return static_cast<int>(
                    std::ceil(static_cast<double>(i - 1) * m_unit + (pitch - above) * m_unit / Drawn(i - 1)));
            above -= pitch;
        }
        return 0;
    }

    void EnsureMeasured(std::size_t index) {
        Row& row = *At(index);
        if (Access::Generation(row) == m_generation) return;
        Access::SetGeneration(row, m_generation);
        // The client width is the width rows are drawn at: the window's
        // client already leaves the scroll bar out, and a bar that comes or
        // goes resizes the client, which measures every row again.
        m_measure(row, m_width);
        const double grown = gridscroll::GrownUnit(m_unit, Access::Height(row));
        if (grown != m_unit) {
            m_unit = grown;
            m_unitGrew = true;
        }
    }
    int Pitch(std::size_t index) {
        EnsureMeasured(index);
        return gridscroll::PitchOf(Access::Height(*At(index)), m_leading);
    }
    int Drawn(std::size_t index) {
        EnsureMeasured(index);
        return std::max(1, Access::Height(*At(index)) + m_leading);
    }
    int UnitsAbove(std::size_t index) {
        return gridscroll::UnitsAbove(index, m_height, m_unit, [this](std::size_t i) { return Pitch(i); });
    }

    Measure m_measure;
    ReachPage m_reach;
    GridSelection<Row, List> m_selection;
    int m_width = 0;
    int m_height = 0;
    int m_leading = 0;
    double m_unit = gridscroll::kInitialUnit;
    bool m_unitGrew = false;
    int m_generation = 1;
    int m_pos = 0;
    gridscroll::ScrollRange m_range;
};

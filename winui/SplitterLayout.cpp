/*
 * Splits a rectangle into two panes with a bar between them. A negative m_position means the bar
 * was never placed, and Position() then answers the clamped middle. Otherwise m_share stores the
 * position as a fraction of the room, so a proportional layout keeps that fraction when SetArea
 * changes the size. A share of -1 marks a position set while there was no room yet; the first
 * SetArea with room clamps it and takes its share then.
 */
#include "SplitterLayout.h"

#include <algorithm>
#include <cmath>

namespace winui {

int SplitterLayout::Extent() const {
    return m_vertical ? m_area.right - m_area.left : m_area.bottom - m_area.top;
}

void SplitterLayout::SetBar(int thickness, int edge) {
    m_barSize = std::max(thickness, 0);
    m_barEdge = std::max(edge, 0);
}

int SplitterLayout::Clamp(int position) const {
    const int low = m_minPane;
    const int high = Room() - m_minPane;
    if (high < low) return std::max(Room() / 2, 0);  // too small for both minimums: split the room
    // With a room of 200 and m_minPane 30, positions are kept within 30..170, so 10 becomes 30.
    return std::clamp(position, low, high);
}

void SplitterLayout::SetArea(const RECT& area) {
    m_area = area;
    // An unplaced bar stores nothing: Position() derives the middle from the new room each time it
    // is asked.
    if (m_position < 0) return;
    if (m_share < 0.0) {
        // Placed before the splitter had a size: clamp it now and take its
        // share from the first real room.
        if (Room() > 0) SetPosition(m_position);
        return;
    }
    if (m_proportional)
        m_position = Clamp(static_cast<int>(std::lround(m_share * Room())));
    else
        m_position = Clamp(m_position);
}

bool SplitterLayout::SetPosition(int position) {
    // With no room yet, the raw position is kept and the share is marked unknown, since there is
    // nothing to clamp against.
    if (Room() <= 0) {
        const bool moved = position != m_position;
        m_position = std::max(position, 0);
        m_share = -1.0;
        return moved;
    }
    const int clamped = Clamp(position);
    // Comparing with Position(), not m_position, means that first placing an unplaced bar at its
    // computed middle reports no move.
    const int before = Position();
    m_position = clamped;
    m_share = Room() > 0 ? static_cast<double>(clamped) / Room() : 0.0;
    return clamped != before;
}

int SplitterLayout::Position() const { return m_position < 0 ? Clamp(Room() / 2) : m_position; }

RECT SplitterLayout::PaneRect(int pane) const {
    // A hidden pane gets an empty rectangle at the area's top-left corner, and the shown pane gets
    // the whole area.
    const RECT empty{m_area.left, m_area.top, m_area.left, m_area.top};
    if (m_panes == SplitPanes::FirstOnly) return pane == 0 ? m_area : empty;
    if (m_panes == SplitPanes::SecondOnly) return pane == 1 ? m_area : empty;
    RECT rect = m_area;
    const int split = Position();
    if (m_vertical) {
        if (pane == 0) rect.right = m_area.left + split;
        else rect.left = std::min<LONG>(m_area.left + split + BarThickness(), m_area.right);
    } else {
        if (pane == 0) rect.bottom = m_area.top + split;
        else rect.top = std::min<LONG>(m_area.top + split + BarThickness(), m_area.bottom);
    }
    return rect;
}

RECT SplitterLayout::BarRect() const {
    if (m_panes != SplitPanes::Both) return {m_area.left, m_area.top, m_area.left, m_area.top};
    RECT rect = m_area;
    const int split = Position();
    if (m_vertical) {
        rect.left = m_area.left + split;
        rect.right = rect.left + BarThickness();
    } else {
        rect.top = m_area.top + split;
        rect.bottom = rect.top + BarThickness();
    }
    return rect;
}

bool SplitterLayout::HitsBar(POINT point) const {
    const RECT bar = BarRect();
    // The bar rectangle is half-open: its right and bottom edges lie outside it.
    return point.x >= bar.left && point.x < bar.right && point.y >= bar.top && point.y < bar.bottom;
}

}  // namespace winui

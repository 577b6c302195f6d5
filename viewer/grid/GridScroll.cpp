/*
 * Window-free arithmetic for the grid's vertical scrolling, in which every row spans U units
 * whatever its pixel height. Pixel heights come through a RowPitch callback. LastPageSlack's slack
 * feeds RangeFor, UnitsAbove feeds PositionForLastLine and PositionToShow, and RowTop builds on
 * FirstDrawn and FirstRowOffset. DecideVScroll turns scroll-bar codes into moves or into requests
 * for more rows at either end.
 */
#include "GridScroll.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace gridscroll {

int PitchOf(int rowHeight, int internalLeading) {
    // The row height plus leading, less the one border pixel shared with the next row. For
    // example, 40 and 3 give 42, while 0 and 0 clamp to 1.
    return std::max(1, rowHeight + internalLeading - 1);
}

double GrownUnit(double unit, int rowHeight) {
    return rowHeight - unit > 1e-12 ? static_cast<double>(rowHeight) : unit;
}

int TotalUnits(std::size_t rows, double unit) {
    // The extra unit keeps the total above zero: no rows give 1, and 3 rows at 612.5 give 1837 + 1
    // = 1838.
    return static_cast<int>(static_cast<double>(rows) * unit) + 1;
}

std::size_t FirstDrawn(int pos, double unit) {
    if (pos <= 0 || unit <= 0) return 0;
    return static_cast<std::size_t>(std::floor(pos / unit));
}

int FirstRowOffset(int pos, double unit, int drawnHeight) {
    if (unit <= 0) return 0;
    const double first = static_cast<double>(FirstDrawn(pos, unit));
    // The part of the first row already scrolled past, in pixels. For example, pos 1125 with U 500
    // gives row 2, with 125/500 of a 40-pixel row gone, so the offset is -10.
    return -static_cast<int>(drawnHeight * (pos - first * unit) / unit);
}

LastPage LastPageSlack(std::size_t rows, int clientHeight, double unit, const RowPitch& pitch) {
    LastPage result;
    int sum = 0;
    std::size_t i = rows;
    while (i > 0) {
        --i;
        const int h = std::max(1, pitch(i));
        if (sum + h <= clientHeight) {
            sum += h;
            result.slack += unit - h;
            continue;
        }
        const int remaining = clientHeight - sum;
        result.slack += remaining * (unit / h - 1);
        break;
    }
    result.stoppedAt = i;
    return result;
}

ScrollRange RangeFor(std::size_t rows, int clientHeight, double unit, double slack) {
    ScrollRange range;
    if (rows == 0) return range;
    const int total = TotalUnits(rows, unit);
    // For example, four 100-pixel rows in 250 pixels give slack 1000 and total 2001 > 1250. The
    // bar shows with max 2001 and page 1251.
    if (slack + clientHeight - total < 0) {
        range.shown = true;
        range.max = total;
        range.page = static_cast<int>(slack + clientHeight + 1);
    }
    return range;
}

int UnitsAbove(std::size_t row, int clientHeight, double unit, const RowPitch& pitch) {
    double units = 0;
    int pixels = 0;
    std::size_t i = row + 1;
    while (i > 0) {
        --i;
        const int h = std::max(1, pitch(i));
        units += unit;
        pixels += h;
        if (pixels > clientHeight)
            return static_cast<int>((clientHeight - (pixels - h)) * unit / h + units - 2 * unit);
    }
    return static_cast<int>(units);
}

int PositionForLastLine(std::size_t index, double unit, int unitsAbove) {
    return static_cast<int>(static_cast<double>(index) * unit) - unitsAbove;
}

int PositionToShow(std::size_t index, int pos, double unit, int unitsAbove) {
    const int p = static_cast<int>(static_cast<double>(index) * unit);
    if (p < pos) return p;
    if (pos + unitsAbove < p) return p - unitsAbove;
    return pos;
}

int RowTop(std::size_t index, int pos, double unit, const RowPitch& drawnHeight) {
    const std::size_t first = FirstDrawn(pos, unit);
    int top = FirstRowOffset(pos, unit, drawnHeight(first));
    for (std::size_t i = first; i < index; ++i) top += drawnHeight(i) - 1;
    for (std::size_t i = first; i > index; --i) top -= drawnHeight(i - 1) - 1;
    return top;
}

ScrollStep DecideVScroll(int code, const ScrollInfo& info, bool scrollBarShown) {
    const int pos = info.pos;
    switch (code) {
    case SB_LINEUP:
        if (pos - kLineStep <= 0) return {ScrollAction::ReachStart, 0};
        return {ScrollAction::Move, pos - kLineStep};
    case SB_LINEDOWN:
        if (pos + info.page + kLineStep >= info.max) return {ScrollAction::ReachEnd, 0};
        return {ScrollAction::Move, pos + kLineStep};
    case SB_PAGEUP:
        if (!scrollBarShown) return {};
        if (pos - info.page <= 0) return {ScrollAction::ReachStart, 0};
        return {ScrollAction::Move, pos - info.page};
    case SB_PAGEDOWN:
        if (!scrollBarShown) return {};
        if (pos + 2 * info.page >= info.max) return {ScrollAction::ReachEnd, 0};
        return {ScrollAction::Move, pos + info.page};
    case SB_THUMBTRACK:
        // Dragging the thumb to 0 from elsewhere asks for earlier rows. A track that would bring
        // the page to max counts as a move only if the view is already there; otherwise it asks
        // for later rows.
        if (info.track == 0 && pos != 0) return {ScrollAction::ReachStart, 0};
        if (info.track + info.page < info.max || pos + info.page >= info.max)
            return {ScrollAction::Move, info.track};
        return {ScrollAction::ReachEnd, 0};
    default:
        return {};
    }
}

PageDirection PageDirectionOf(int code) {
    if (code == SB_PAGEUP) return PageDirection::Up;
    if (code == SB_PAGEDOWN) return PageDirection::Down;
    return PageDirection::None;
}

int PositionAfterReach(bool atStart, std::size_t before, std::size_t after, int min, int max) {
    if (after == 0) return 0;
    const double share = static_cast<double>(before) / static_cast<double>(after);
    // At the start, the old rows now fill the far part of the range, so the position is measured
    // back from max. For example, 50 of 100 rows with max 50001 give 50001 - 25000 = 25001.
    if (atStart) return max - static_cast<int>(share * (max - min));
    return static_cast<int>(share * (max - min)) + min;
}

}  // namespace gridscroll

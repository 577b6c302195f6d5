#pragma once
#include <cstddef>
#include <functional>

// The message grid's scroll model, apart from any window. Every row spans
// the same number of scroll units U whatever its pixel height; U starts at
// 500 and grows to the tallest row measured. Positions are scroll units.
namespace gridscroll {

inline constexpr double kInitialUnit = 500.0;
// Units moved by one line up or down.
inline constexpr int kLineStep = 250;

// Pixel height of row `index` as the layout walks use it (the row's height
// plus the font's internal leading, minus the border line rows share). The
// grid measures the row on demand.
using RowPitch = std::function<int(std::size_t index)>;

// A row's pitch as layout uses it: never below 1 pixel, so a row that
// measured nothing cannot divide by zero.
int PitchOf(int rowHeight, int internalLeading);

// U after measuring a row of that pitch: the row's height when it is taller.
double GrownUnit(double unit, int rowHeight);

// Units spanned by a list of `rows` rows.
int TotalUnits(std::size_t rows, double unit);

// Index of the first row drawn at scroll position `pos`.
std::size_t FirstDrawn(int pos, double unit);

// Pixels the first drawn row starts above the client top (0 or negative),
// `drawnHeight` being its full drawn height.
int FirstRowOffset(int pos, double unit, int drawnHeight);

// Extra units of the last page: walking from the last row backwards, each
// row that fits in the client height adds U minus its pitch; the row that
// crosses the top adds its visible part scaled to units. `stoppedAt` is the
// index where the walk stopped (rows before it were not measured).
struct LastPage {
    double slack = 0;
    std::size_t stoppedAt = 0;
};
LastPage LastPageSlack(std::size_t rows, int clientHeight, double unit, const RowPitch& pitch);

// What the vertical scroll bar shows for a list: hidden when everything fits.
struct ScrollRange {
    bool shown = false;
    int max = 0;
    int page = 0;
};
ScrollRange RangeFor(std::size_t rows, int clientHeight, double unit, double slack);

// Units from the top of the view to the top of row `row` when that row sits
// on the last line of the view.
int UnitsAbove(std::size_t row, int clientHeight, double unit, const RowPitch& pitch);

// Position that puts row `index` on the last line of the view.
int PositionForLastLine(std::size_t index, double unit, int unitsAbove);
// Position after scrolling row `index` into view: up to it when it lies
// above, down until it is the last line when it lies below, else unchanged.
int PositionToShow(std::size_t index, int pos, double unit, int unitsAbove);

// Client-pixel top of row `index` at scroll position `pos`, in the geometry
// the grid draws and hit-tests with: the first drawn row starts at its
// offset, each next row one pixel above the previous row's bottom (rows
// share the border line). `drawnHeight` is a row's full drawn height.
int RowTop(std::size_t index, int pos, double unit, const RowPitch& drawnHeight);

// One WM_VSCROLL decision.
struct ScrollInfo {
    int pos = 0;
    int page = 0;
    int min = 0;
    int max = 0;
    int track = 0;
};
enum class ScrollAction { None, Move, ReachStart, ReachEnd };
struct ScrollStep {
    ScrollAction action = ScrollAction::None;
    int pos = 0;  // for Move
};
ScrollStep DecideVScroll(int code, const ScrollInfo& info, bool scrollBarShown);

// Whether a WM_VSCROLL code moves by a page, and which way.
enum class PageDirection { None, Up, Down };
PageDirection PageDirectionOf(int code);

// Position after the cache added a page at one end: the part of the range
// the old `before` rows now take, measured from that end. A list that is
// still empty goes to position 0.
int PositionAfterReach(bool atStart, std::size_t before, std::size_t after, int min, int max);

}  // namespace gridscroll

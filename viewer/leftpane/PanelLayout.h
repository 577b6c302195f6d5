#pragma once

// The layout of the left pane's three stacked panels ("Users" and
// "Calendar" in the inner splitter, that splitter and "Bookmarks" in the
// outer one), as pure functions of heights and the collapsed mask so every
// case is tested without a window.

namespace panel_layout {

// Bits of the collapsed mask.
inline constexpr int kBookmarks = 1;
inline constexpr int kCalendar = 2;
inline constexpr int kUsers = 4;

inline constexpr int kTitleHeight = 21;
inline constexpr int kBarWidth = 4;
inline constexpr int kMinimumPane = 21;

struct Shares {
    double users = 0.5;
    double calendar = 0.5;
    double bookmarks = 0.2;
};

struct Heights {
    int pane = 0;          // the left pane's client height (H)
    int title = 0;         // a panel title's height (T)
    int outer = 0;         // the outer splitter's rectangle height (Ho)
    int inner = 0;         // the inner splitter's rectangle height (Hi)
    int outerBar = 0;      // the outer bar's current position
};

// Where the bars go after a panel was collapsed or opened. A position of 0
// or less leaves that bar where it is.
struct Placement {
    bool outerResizable = true;
    bool innerResizable = true;
    int outerBar = 0;
    int innerBar = 0;
};

Placement Relayout(int newMask, int oldMask, const Shares& shares, const Heights& heights);

// The bar positions the pane reapplies on every size change while panels
// are collapsed; a position of -1 leaves that bar where it is.
struct SizeRule {
    int innerBar = -1;
    int outerBar = -1;
};
SizeRule CollapsedBarsOnSize(int mask, int paneHeight, int outerBarPosition);

// A panel's share of its splitter, measured while it is open: panel height
// over the parent's usable height. A collapsed panel (no taller than its
// title and a few pixels) or a parent too small to measure keeps `share`.
double UpdateFraction(double share, int panelHeight, int parentHeight, int titleHeight);

// The first layout, before any panel is collapsed.
struct InitialBars {
    int outerBar = 0;
    int innerBar = 0;
};
InitialBars InitLayout(int paneHeight, const Shares& shares);

}  // namespace panel_layout

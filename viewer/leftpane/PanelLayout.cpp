/*
 * Computes the left pane's bar positions from heights, shares and the collapsed mask, with no
 * window involved. In Relayout the new mask decides which bars are fixed and where collapsed
 * titles sit, and the old mask shows which panel just reopened: only then is a bar moved back to
 * its share, otherwise the bar keeps its place. CollapsedBarsOnSize repeats the fixed positions
 * after a resize, and InitLayout places both bars with every panel open.
 */
#include "PanelLayout.h"

namespace panel_layout {
namespace {

bool Has(int mask, int bit) { return (mask & bit) != 0; }

int OuterFromShare(const Shares& shares, const Heights& h) {
    return static_cast<int>((h.outer - kBarWidth) * (1.0 - shares.bookmarks));
}

// Where the inner bar goes when both inner panels are open again.
int InnerWhenOpen(int oldMask, const Shares& shares, const Heights& h) {
    // Users reopened with share 0.6 in a 300-pixel splitter: (300 - 4) * 0.6 = 177; a reopened
    // Calendar measures from the bottom with 1 - its share.
    if (Has(oldMask, kUsers)) return static_cast<int>((h.inner - kBarWidth) * shares.users);
    if (Has(oldMask, kCalendar)) return static_cast<int>((h.inner - kBarWidth) * (1.0 - shares.calendar));
    return 0;
}

}  // namespace

Placement Relayout(int newMask, int oldMask, const Shares& shares, const Heights& h) {
    Placement p;
    switch (newMask) {
    case 0:
        if (Has(oldMask, kBookmarks)) p.outerBar = OuterFromShare(shares, h);
        p.innerBar = InnerWhenOpen(oldMask, shares, h);
        break;
    case kBookmarks:
        p.outerResizable = false;
        p.outerBar = h.pane - h.title;
        p.innerBar = InnerWhenOpen(oldMask, shares, h);
        break;
    case kCalendar:
        p.innerResizable = false;
        // With no panel just reopened, the outer bar keeps its place and the inner bar goes one
        // title above it, e.g. 300 - 21 = 279.
        p.outerBar = (Has(oldMask, kBookmarks) || Has(oldMask, kUsers)) ? OuterFromShare(shares, h) : h.outerBar;
        p.innerBar = p.outerBar - h.title;
        break;
    case kCalendar | kBookmarks:
        p.outerResizable = p.innerResizable = false;
        p.outerBar = h.pane - h.title;
        p.innerBar = p.outerBar - h.title;
        break;
    case kUsers:
        p.innerResizable = false;
        if (Has(oldMask, kBookmarks) || Has(oldMask, kCalendar)) p.outerBar = OuterFromShare(shares, h);
        p.innerBar = h.title;
        break;
    case kUsers | kBookmarks:
        p.outerResizable = p.innerResizable = false;
        p.outerBar = h.pane - h.title;
        p.innerBar = h.title;
        break;
    default:  // Users and Calendar collapsed, Bookmarks either way
        p.outerResizable = p.innerResizable = false;
        p.outerBar = 2 * h.title;
        p.innerBar = h.title;
        break;
    }
    return p;
}

SizeRule CollapsedBarsOnSize(int mask, int paneHeight, int outerBarPosition) {
    SizeRule r;
    if (Has(mask, kUsers)) {
        r.innerBar = kTitleHeight;
    } else if (Has(mask, kCalendar)) {
        r.innerBar = Has(mask, kBookmarks) ? paneHeight - 2 * kTitleHeight : outerBarPosition - kTitleHeight;
    }
    if (mask == 1 || mask == 3 || mask == 5) {
        r.outerBar = paneHeight - kTitleHeight;
    } else if (mask == 6 || mask == 7) {
        r.outerBar = 2 * kTitleHeight;
    }
    return r;
}

double UpdateFraction(double share, int panelHeight, int parentHeight, int titleHeight) {
    // A panel at most 5 pixels taller than its title counts as collapsed; a parent no taller than
    // the bar would divide by zero or less.
    if (panelHeight <= titleHeight + 5) return share;
    if (parentHeight <= kBarWidth) return share;
    return static_cast<double>(panelHeight) / (parentHeight - kBarWidth);
}

InitialBars InitLayout(int paneHeight, const Shares& shares) {
    InitialBars bars;
    bars.outerBar = static_cast<int>((1.0 - shares.bookmarks) * (paneHeight - kBarWidth));
    bars.innerBar = static_cast<int>((paneHeight - kBarWidth) * shares.users);
    return bars;
}

}  // namespace panel_layout

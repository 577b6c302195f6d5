/*
 * Splits an area into top-bar, status-bar and client bands from two heights.
 */
#include "FrameLayout.h"

#include <algorithm>

namespace winui {

FrameRects LayOutFrame(const RECT& area, int topBarsHeight, int statusBarHeight) {
    FrameRects rects{};
    // Negative heights count as 0, and the bands are clamped to the area: for an area 0..100 with
    // heights 80 and 50, top and bottom are both 80, and the client is empty.
    const LONG top = std::min<LONG>(area.top + std::max(topBarsHeight, 0), area.bottom);
    const LONG bottom = std::max<LONG>(area.bottom - std::max(statusBarHeight, 0), top);
    rects.topBars = {area.left, area.top, area.right, top};
    rects.statusBar = {area.left, bottom, area.right, area.bottom};
    rects.client = {area.left, top, area.right, bottom};
    return rects;
}

}  // namespace winui

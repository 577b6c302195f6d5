/*
 * Placement arithmetic on plain rectangles. CenteredPosition centres a size over another rect and
 * clamps it into a work area. PlaceOnWorkAreas works in 64 bits: it applies the minimum size and
 * caps the size at the span of all work areas plus a frame allowance. A place that meets any area
 * is kept; otherwise it is shrunk and moved into the nearest area by squared gap. Results saturate
 * into LONG.
 */
#include "Placement.h"

#include <algorithm>
#include <climits>

namespace winui {

namespace {

// A maximised window's frame lies outside the work area on every side; its
// width grows with the screen's scale, so this allows for the largest.
constexpr long long kFrameAllowance = 32;

// Overlap must be strict: a window whose left equals an area's right does not meet it.
bool Meets(const StoredPlace& p, const RECT& area) {
    return p.left < area.right && p.left + p.width > area.left && p.top < area.bottom &&
           p.top + p.height > area.top;
}

// One-axis distance between two spans, 0 when they overlap.
long long Gap(long long low, long long high, long long areaLow, long long areaHigh) {
    if (high <= areaLow) return areaLow - high;
    if (low >= areaHigh) return low - areaHigh;
    return 0;
}

long long DistanceSquared(const StoredPlace& p, const RECT& area) {
    // Gaps up to 2^33 square within 64 bits.
    const long long dx = Gap(p.left, p.left + p.width, area.left, area.right);
    const long long dy = Gap(p.top, p.top + p.height, area.top, area.bottom);
    return dx * dx + dy * dy;
}

long long Clamp(long long value, long long low, long long high) { return std::max(low, std::min(value, high)); }

// Saturates rather than wraps: INT_MAX + 800 stays INT_MAX.
LONG ToLong(long long value) { return static_cast<LONG>(Clamp(value, INT_MIN, INT_MAX)); }

RECT ToRect(const StoredPlace& p) {
    return {ToLong(p.left), ToLong(p.top), ToLong(p.left + p.width), ToLong(p.top + p.height)};
}

}  // namespace

POINT CenteredPosition(const RECT& window, const RECT& over, const RECT& workArea) {
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    // Division truncates, so an odd leftover rounds towards the top left.
    LONG x = over.left + ((over.right - over.left) - width) / 2;
    LONG y = over.top + ((over.bottom - over.top) - height) / 2;
    // Taking min before max means a window wider than the area ends up at the area's left.
    x = std::max(std::min(x, workArea.right - width), workArea.left);
    y = std::max(std::min(y, workArea.bottom - height), workArea.top);
    return {x, y};
}

RECT PlaceOnWorkAreas(const StoredPlace& stored, const std::vector<RECT>& workAreas, SIZE minimum) {
    StoredPlace p = stored;
    p.width = std::max<long long>(p.width, minimum.cx);
    p.height = std::max<long long>(p.height, minimum.cy);
    if (workAreas.empty()) return ToRect(p);

    RECT span = workAreas.front();
    // Bounding box of all areas: two screens from -1280 to 1920 give a span 3200 wide.
    for (const RECT& area : workAreas) UnionRect(&span, &span, &area);
    p.width = std::max<long long>(std::min<long long>(p.width, span.right - span.left + 2 * kFrameAllowance),
                                  minimum.cx);
    p.height = std::max<long long>(std::min<long long>(p.height, span.bottom - span.top + 2 * kFrameAllowance),
                                   minimum.cy);

    const RECT* nearest = nullptr;
    long long best = LLONG_MAX;
    for (const RECT& area : workAreas) {
        if (Meets(p, area)) return ToRect(p);
        const long long d = DistanceSquared(p, area);
        // The comparison is strict, so on a tie the area listed first wins.
        if (d < best) {
            best = d;
            nearest = &area;
        }
    }
    const RECT& area = *nearest;
    p.width = std::max<long long>(std::min<long long>(p.width, area.right - area.left), minimum.cx);
    p.height = std::max<long long>(std::min<long long>(p.height, area.bottom - area.top), minimum.cy);
    // A work area smaller than the minimum gets the window at its top left.
    p.left = Clamp(p.left, area.left, std::max<long long>(area.left, area.right - p.width));
    p.top = Clamp(p.top, area.top, std::max<long long>(area.top, area.bottom - p.height));
    return ToRect(p);
}

}  // namespace winui

/*
 * Chooses where a tree's context menu opens. MonitorRectangles gathers the monitors' rectangles
 * through EnumDisplayMonitors. PlaceMenuPoint keeps the cursor when it lies on one of them and
 * otherwise pulls x onto the nearest. ShowTreeMenu loads the menu resource and tracks its first
 * submenu at that point.
 */
#include "MenuPlacement.h"

#include "ModulePath.h"
#include "PopupMenu.h"
#include "Resources.h"
#include "TreeItems.h"

#include <climits>

namespace {

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

long long DistanceSquared(const RECT& r, POINT p) {
    // This is the distance to the rectangle's nearest pixel, and right and bottom are exclusive,
    // hence the - 1: x 3000 against 1280..2560 gives dx = 3000 - 2559 = 441.
    const long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - (r.right - 1) : 0);
    const long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - (r.bottom - 1) : 0);
    return dx * dx + dy * dy;
}

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM context) {
    reinterpret_cast<std::vector<RECT>*>(context)->push_back(*rect);
    return TRUE;
}

}  // namespace

POINT PlaceMenuPoint(POINT cursor, const std::vector<RECT>& monitors) {
    const RECT* nearest = nullptr;
    long long best = LLONG_MAX;
    for (const RECT& r : monitors) {
        // A monitor holding the cursor ends the search at once, and the cursor comes back
        // unchanged.
        if (Contains(r, cursor)) return cursor;
        const long long d = DistanceSquared(r, cursor);
        // The strict < keeps the first of two equally near monitors.
        if (d < best) {
            best = d;
            nearest = &r;
        }
    }
    if (!nearest) return cursor;
    // Only x is clamped, so a cursor below the screens keeps its y.
    if (cursor.x < nearest->left) cursor.x = nearest->left;
    if (cursor.x >= nearest->right) cursor.x = nearest->right - 1;
    return cursor;
}

std::vector<RECT> MonitorRectangles() {
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

UINT ShowTreeMenu(HWND owner, UINT menuId, UINT flags, const POINT* screenPoint) {
    winui::MenuHandle menu = winui::LoadMenuResource(ThisModule(), menuId);
    if (!menu) return 0;
    POINT at{};
    if (screenPoint)
        at = *screenPoint;
    else
        GetCursorPos(&at);
    at = PlaceMenuPoint(at, MonitorRectangles());
    return winui::TrackPopupMenu(GetSubMenu(menu.Get(), 0), flags, at.x, at.y, owner);
}

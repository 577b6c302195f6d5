#pragma once
#include <vector>

#include <windows.h>

// Where a context menu opens: at the cursor, with x moved onto the nearest
// monitor when the cursor lies on none (a menu must not open off screen).
POINT PlaceMenuPoint(POINT cursor, const std::vector<RECT>& monitors);

// The monitors' rectangles as the system reports them now.
std::vector<RECT> MonitorRectangles();

// Shows the first submenu of our menu resource `menuId` for `owner` at
// `screenPoint` (moved onto a monitor) through the window layer's one popup
// seam; answers what winui::TrackPopupMenu answers. Null `screenPoint`: at
// the cursor.
UINT ShowTreeMenu(HWND owner, UINT menuId, UINT flags, const POINT* screenPoint = nullptr);

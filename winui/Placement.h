#pragma once
#include <windows.h>

#include <vector>

// Window placement arithmetic, apart from any window so it is tested alone.
namespace winui {

// Top-left corner that centres `window` (its size matters) over `over`,
// moved back inside `workArea` where it would stick out (top-left first).
POINT CenteredPosition(const RECT& window, const RECT& over, const RECT& workArea);

// A window's place as stored: 64-bit so that stored values at the ends of an
// int add up without overflow.
struct StoredPlace {
    long long left = 0;
    long long top = 0;
    long long width = 0;
    long long height = 0;
};

// Where a stored window opens so that it can be seen: a place that meets a
// monitor's work area stays where it is; one that meets none (a monitor
// since unplugged, a value from elsewhere) is moved onto the nearest work
// area and shrunk to fit it. The size is at least `minimum`, and at most
// the span of all work areas plus a maximised window's frame. Without any
// work area the place only gets the minimum size.
RECT PlaceOnWorkAreas(const StoredPlace& place, const std::vector<RECT>& workAreas, SIZE minimum);

}  // namespace winui

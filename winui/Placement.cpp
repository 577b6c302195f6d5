#include "Placement.h"

#include <algorithm>

namespace winui {

POINT CenteredPosition(const RECT& window, const RECT& over, const RECT& workArea) {
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    LONG x = over.left + ((over.right - over.left) - width) / 2;
    LONG y = over.top + ((over.bottom - over.top) - height) / 2;
    x = std::max(std::min(x, workArea.right - width), workArea.left);
    y = std::max(std::min(y, workArea.bottom - height), workArea.top);
    return {x, y};
}

}  // namespace winui

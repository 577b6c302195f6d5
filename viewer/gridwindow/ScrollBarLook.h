#pragma once
#include <windows.h>

#include <algorithm>
#include <iterator>

// What a window's vertical scroll bar shows: where it is, its arrows' size,
// the thumb's pixels and each part's state. Two equal looks draw the same
// pixels, so a bar whose look did not change needs no redraw. A bar the
// system cannot describe never equals another.
struct ScrollBarLook {
    bool known = false;
    SCROLLBARINFO info{};

    static ScrollBarLook Of(HWND window) {
        ScrollBarLook look;
        look.info.cbSize = sizeof(look.info);
        look.known = GetScrollBarInfo(window, OBJID_VSCROLL, &look.info) != FALSE;
        return look;
    }

    bool operator==(const ScrollBarLook& other) const {
        return known && other.known && EqualRect(&info.rcScrollBar, &other.info.rcScrollBar) &&
               info.dxyLineButton == other.info.dxyLineButton && info.xyThumbTop == other.info.xyThumbTop &&
               info.xyThumbBottom == other.info.xyThumbBottom &&
               std::equal(std::begin(info.rgstate), std::end(info.rgstate), std::begin(other.info.rgstate));
    }
    bool operator!=(const ScrollBarLook& other) const { return !(*this == other); }
};

#pragma once
#include <windows.h>

// The look of the tray's owner-drawn menu, apart from any window: colours
// derived from system colours in hue-luminance-saturation space (each
// component 0 to 255) and the size of an item.
namespace cool_menu {

struct Hls {
    int hue;
    int luminance;
    int saturation;
};
Hls ToHls(COLORREF colour);
COLORREF FromHls(const Hls& hls);

// Luminance L becomes L + (255 - L) * percent / 100.
COLORREF Lighten(COLORREF colour, int percent);
// Saturation S becomes S * (100 - percent) / 100.
COLORREF Desaturate(COLORREF colour, int percent);
// Luminance L becomes L * percent / 100.
COLORREF DarkenTo(COLORREF colour, int percent);

constexpr int kBitmapWidth = 16;
constexpr int kBitmapHeight = 15;
constexpr int kButtonWidth = kBitmapWidth + 6;  // the image column, 22
constexpr int kButtonHeight = kBitmapHeight + 6;
constexpr int kTextLeft = kBitmapWidth + 14;    // 30

struct ItemMeasure {
    bool separator = false;
    int menuBarHeight = 0;     // SM_CYMENU
    LONG fontHeight = 0;       // lfHeight of the menu font
    int pixelsPerInchX = 96;   // LOGPIXELSX
    int extraSpacing = 0;
    int textWidth = 0;         // measured in the item's font (bold for the default item)
    int checkMarkWidth = 0;    // SM_CXMENUCHECK
};
// A separator: half the menu-bar height high and 0 wide. Any other item:
// max(22, |font height in points, rounded| + 10) high, and the extra
// spacing, two image columns, the text and 6 pixels wide, less the check
// mark the system adds on its own.
SIZE MeasureItem(const ItemMeasure& in);

}  // namespace cool_menu

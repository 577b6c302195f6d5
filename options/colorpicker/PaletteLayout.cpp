/*
 * Pure geometry and keyboard logic for the colour palette popup, with no window involved.
 * MakeLayout turns the two optional text sizes and the edge size into item rectangles, which
 * HitTest and ItemRect then read back. MoveHot and InitialPick work only on item numbers: cell
 * indexes 0 to 39, or the negative text-item codes. FitPopup and PickedFill handle placement and
 * painting. The presence flags given to MoveHot and InitialPick should match the ones the layout
 * was made with, or they can name items the layout lacks.
 */
#include "PaletteLayout.h"

#include <algorithm>

namespace palette {

// Cells are in row-major order: index i sits in row i / 8 and column i % 8 (see ItemRect), so
// entry 35 is the fourth cell of the last row. InitialPick takes the first equal entry, so the
// entries are kept distinct.
const std::array<NamedColour, kColourCount> kColours = {{
    {0x000000, L"Black"},          {0x002AA5, L"Brown"},          {0x404000, L"Dark Olive Green"},
    {0x005500, L"Dark Green"},     {0x5E0000, L"Dark Teal"},      {0x8B0000, L"Dark blue"},
    {0x82004B, L"Indigo"},         {0x282828, L"Dark grey"},      {0x00008B, L"Dark red"},
    {0x2068FF, L"Orange"},         {0x008B8B, L"Dark yellow"},    {0x009300, L"Green"},
    {0x8E8E38, L"Teal"},           {0xFF0000, L"Blue"},           {0xC07B7B, L"Blue-grey"},
    {0x666666, L"Grey - 40"},      {0x0000FF, L"Red"},            {0x5BADFF, L"Light orange"},
    {0x32CD32, L"Lime"},           {0x71B33C, L"Sea green"},      {0xD4FF7F, L"Aqua"},
    {0xC09E7D, L"Light blue"},     {0x800080, L"Violet"},         {0x7F7F7F, L"Grey - 50"},
    {0xCBC0FF, L"Pink"},           {0x00D7FF, L"Gold"},           {0x00FFFF, L"Yellow"},
    {0x00FF00, L"Bright green"},   {0xD0E040, L"Turquoise"},      {0xFFFFC0, L"Skyblue"},
    {0x480048, L"Plum"},           {0xC0C0C0, L"Light grey"},     {0xE1E4FF, L"Rose"},
    {0x8CB4D2, L"Tan"},            {0xE0FFFF, L"Light yellow"},   {0x98FB98, L"Pale green "},
    {0xEEEEAF, L"Pale turquoise"}, {0x8B8368, L"Pale blue"},      {0xFAE6E6, L"Lavender"},
    {0xFFFFFF, L"White"},
}};

Layout MakeLayout(SIZE automaticText, bool hasAutomatic, SIZE moreText, bool hasMore, SIZE edge) {
    Layout layout;
    layout.hasAutomatic = hasAutomatic;
    layout.hasMore = hasMore;
    // With a margin of 2 and a border of 3 on each side, every text item is 10 pixels wider and
    // higher than its text.
    const int padding = 2 * (kTextMargin + kTextBorder);
    int textWidth = 0, textHeight = 0;
    // Both text items share the widest width and tallest height among the texts present, so
    // Automatic and More come out the same size; an absent text adds nothing.
    if (hasAutomatic) textWidth = std::max<int>(textWidth, automaticText.cx), textHeight = std::max<int>(textHeight, automaticText.cy);
    if (hasMore) textWidth = std::max<int>(textWidth, moreText.cx), textHeight = std::max<int>(textHeight, moreText.cy);
    const int gridWidth = kColumns * kCellSize;
    // Example: texts 60 and 200 wide give max(144, 210) = 210; with no text items the width is
    // just the 144-pixel grid.
    const int inner = std::max(gridWidth, (hasAutomatic || hasMore) ? textWidth + padding : 0);
    const int itemHeight = textHeight + padding;

    int top = edge.cy;
    const int left = edge.cx;
    if (hasAutomatic) {
        layout.automatic = {left, top, left + inner, top + itemHeight};
        top += itemHeight;
    }
    // The grid is centred in the inner width, while the text items span all of it from the left
    // edge: with inner 210 and edge 2, gridLeft = 2 + (210 - 144) / 2 = 35.
    const int gridLeft = left + (inner - gridWidth) / 2;
    layout.grid = {gridLeft, top, gridLeft + gridWidth, top + kRows * kCellSize};
    top += kRows * kCellSize;
    if (hasMore) {
        layout.more = {left, top, left + inner, top + itemHeight};
        top += itemHeight;
    }
    // The edge is added on both sides across, and once more below since `top` already holds the
    // top edge: two 23-pixel items with edge 2 give 2 + 23 + 90 + 23 + 2 = 140.
    layout.window = {inner + 2 * edge.cx, top + edge.cy};
    return layout;
}

int HitTest(const Layout& layout, POINT point) {
    // The text items are tested only when present, since an absent item keeps its empty default
    // rectangle.
    if (layout.hasMore && PtInRect(&layout.more, point)) return kMore;
    if (layout.hasAutomatic && PtInRect(&layout.automatic, point)) return kAutomaticItem;
    if (!PtInRect(&layout.grid, point)) return kNone;
    // PtInRect excludes the right and bottom edges, so offsets 0 to 17 fall in the first cell and
    // 18 starts the second.
    const int row = (point.y - layout.grid.top) / kCellSize;
    const int column = (point.x - layout.grid.left) / kCellSize;
    const int index = row * kColumns + column;
    if (column >= kColumns || index >= kColourCount) return kNone;
    return index;
}

RECT ItemRect(const Layout& layout, int item) {
    if (item == kMore) return layout.hasMore ? layout.more : RECT{};
    if (item == kAutomaticItem) return layout.hasAutomatic ? layout.automatic : RECT{};
    // kNone and any number outside the cells get an empty rectangle.
    if (item < 0 || item >= kColourCount) return RECT{};
    const int left = layout.grid.left + (item % kColumns) * kCellSize;
    const int top = layout.grid.top + (item / kColumns) * kCellSize;
    return {left, top, left + kCellSize, top + kCellSize};
}

int MoveHot(int hot, UINT key, bool hasAutomatic, bool hasMore) {
    int step = 0;
    switch (key) {
        case VK_LEFT: step = -1; break;
        case VK_RIGHT: step = 1; break;
        case VK_UP: step = -kColumns; break;
        case VK_DOWN: step = kColumns; break;
        default: return hot;
    }
    // Left and Up go backwards, Right and Down forwards; Up and Down move a whole row of 8.
    const bool backwards = step < 0;
    // Where a step off either end of the cells lands.
    const int afterLast = hasMore ? kMore : (hasAutomatic ? kAutomaticItem : 0);
    const int beforeFirst = hasAutomatic ? kAutomaticItem : (hasMore ? kMore : kColourCount - 1);
    const int fromMoreForward = hasAutomatic ? kAutomaticItem : 0;
    const int fromAutomaticBackward = hasMore ? kMore : kColourCount - 1;
    // A hot value that is no item (kNone, below kAutomaticItem, or past the last cell) starts at
    // the first item in the chosen direction: More or cell 39 going back, Automatic or cell 0
    // going forward.
    if (hot == kNone || hot < kAutomaticItem || hot >= kColourCount) {
        if (backwards) return hasMore ? kMore : kColourCount - 1;
        return hasAutomatic ? kAutomaticItem : 0;
    }
    // From Automatic, forward always reaches cell 0; from More, backwards always reaches cell 39.
    if (hot == kAutomaticItem) return backwards ? fromAutomaticBackward : 0;
    if (hot == kMore) return backwards ? kColourCount - 1 : fromMoreForward;
    const int next = hot + step;
    // A vertical step leaves the grid rather than wrapping in its column: from cell 5, Up gives -3
    // and lands on Automatic; from 35, Down gives 43 and lands on More (or the next existing
    // item).
    if (next < 0) return beforeFirst;
    if (next >= kColourCount) return afterLast;
    return next;
}

int InitialPick(COLORREF current, bool hasAutomatic, bool hasMore) {
    // kAutomatic has its top byte set, which no table entry has, so without an Automatic item it
    // falls through to More, or to kNone.
    if (current == kAutomatic && hasAutomatic) return kAutomaticItem;
    for (int i = 0; i < kColourCount; ++i)
        if (kColours[static_cast<size_t>(i)].colour == current) return i;
    return hasMore ? kMore : kNone;
}

RECT FitPopup(RECT popup, const RECT& button, const RECT& work) {
    const int width = popup.right - popup.left;
    const int height = popup.bottom - popup.top;
    // The right edge is fixed before the left, so a popup wider than the work area ends up on its
    // left side; 900..1050 in an area ending at 1000 moves to 850..1000.
    if (popup.right > work.right) OffsetRect(&popup, work.right - popup.right, 0);
    if (popup.left < work.left) OffsetRect(&popup, work.left - popup.left, 0);
    // The height is kept and the bottom is put on the button's top: height 150 over a button whose
    // top is 600 gives 450..600.
    if (popup.bottom > work.bottom) popup = {popup.left, button.top - height, popup.left + width, button.top};
    return popup;
}

COLORREF PickedFill(COLORREF menu, COLORREF highlight) {
    // Each channel takes 207 parts of the menu colour to 48 of the highlight, over 256 and rounded
    // down; white over black gives 255 * 207 / 256 = 206.
    auto mix = [](int m, int h) { return static_cast<BYTE>((m * 207 + h * 48) / 256); };
    return RGB(mix(GetRValue(menu), GetRValue(highlight)), mix(GetGValue(menu), GetGValue(highlight)),
               mix(GetBValue(menu), GetBValue(highlight)));
}

}  // namespace palette

#pragma once
#include <windows.h>

#include <array>

// The colour button's palette without any window: its 40 colours, where
// each item sits, which item a point or an arrow key reaches, which item
// starts out picked and where the popup goes on the screen.
namespace palette {

// The current colour that stands for "Automatic".
inline constexpr COLORREF kAutomatic = 0xFF000000;

struct NamedColour {
    COLORREF colour;
    const wchar_t* name;  // the cell's tooltip
};
inline constexpr int kColourCount = 40;
extern const std::array<NamedColour, kColourCount> kColours;

// Items: 0..39 the colour cells, and these.
inline constexpr int kNone = -1;
inline constexpr int kMore = -2;
inline constexpr int kAutomaticItem = -3;

inline constexpr int kCellSize = 18;  // a 14-pixel core inside a highlight border of 2
inline constexpr int kColumns = 8;
inline constexpr int kRows = 5;
// A text item's margin and highlight border around its text, each side.
inline constexpr int kTextMargin = 2;
inline constexpr int kTextBorder = 3;

// Item rectangles in popup client coordinates, and the popup's size.
struct Layout {
    bool hasAutomatic = false;
    bool hasMore = false;
    RECT automatic{};
    RECT more{};
    RECT grid{};  // the 8 x 5 cells
    SIZE window{};
};

// Text sizes are those of the two texts in the popup's font; a missing text
// (empty) has no item. `edge` is the system's edge size (SM_CXEDGE).
Layout MakeLayout(SIZE automaticText, bool hasAutomatic, SIZE moreText, bool hasMore, SIZE edge);

// The item at a client point, or kNone.
int HitTest(const Layout& layout, POINT point);
// The rectangle an item is drawn in (empty for kNone).
RECT ItemRect(const Layout& layout, int item);

// The hot item after an arrow key (VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN),
// skipping the text items that do not exist.
int MoveHot(int hot, UINT key, bool hasAutomatic, bool hasMore);

// The item picked when the palette opens with `current` as the colour.
int InitialPick(COLORREF current, bool hasAutomatic, bool hasMore);

// The popup's screen rectangle: `popup` (placed at the button's bottom-left
// corner) kept inside `work`, and above `button` when it would pass the
// bottom edge.
RECT FitPopup(RECT popup, const RECT& button, const RECT& work);

// The fill of the picked item: the menu colour with a touch of highlight.
COLORREF PickedFill(COLORREF menu, COLORREF highlight);

}  // namespace palette

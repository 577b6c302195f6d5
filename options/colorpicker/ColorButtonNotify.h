#pragma once
#include <windows.h>

// What a colour button tells its parent, as WM_NOTIFY with wParam its
// control id and lParam this record.
struct ColorButtonNotify {
    NMHDR hdr;
    int colourValid;
    COLORREF colour;
};

namespace colorbutton {
inline constexpr UINT kSelChange = 0x8000;      // the colour changed
inline constexpr UINT kDropDown = 0x8001;       // the palette opens
inline constexpr UINT kCloseUp = 0x8002;        // the palette closed
inline constexpr UINT kSelEndOk = 0x8003;       // an item was picked
inline constexpr UINT kSelEndCancel = 0x8004;   // nothing was picked
}  // namespace colorbutton

#pragma once
#include <windows.h>

#include <string>

// One style of the message view: colours and font of one part of a row
// (sender name, timestamp, message text, conversation header).
struct ColorAttribute {
    int id = 0;  // 0 to 6, its position in the style table
    std::wstring name;  // shown on the Grid settings page; also its settings section
    COLORREF background = 0;
    COLORREF textColour = 0;
    LOGFONTW font{};
    bool backgroundEditable = false;  // the Grid settings page offers its background
};

#pragma once
#include <windows.h>

// Where a frame's parts go: the bars along the top (a rebar or a tool bar),
// the status bar along the bottom, the client window in what is left.
namespace winui {

struct FrameRects {
    RECT topBars;
    RECT statusBar;
    RECT client;
};

// Heights of 0 mean the bar is absent or hidden; the client never gets a
// negative height.
FrameRects LayOutFrame(const RECT& clientArea, int topBarsHeight, int statusBarHeight);

}  // namespace winui

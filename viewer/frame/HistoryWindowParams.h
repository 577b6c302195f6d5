#pragma once
#include <windows.h>

#include <vector>

#include "IIniFile.h"

// The smallest the history window can be made.
inline constexpr SIZE kHistoryWindowMinimum{400, 500};
// Neither pane of the window's vertical splitter (the left pane, the
// message grid) is made narrower than this.
inline constexpr int kSplitterMinimumPane = 157;
inline constexpr int kVertSplitterDefault = 210;

// The history window's own settings, section [HistoryWindowParams] of the
// application settings file.
struct HistoryWindowParams {
    // A rough guard against values that cannot be meant (2147483647, a
    // negative offset), which become the default: the bar must leave
    // kSplitterMinimumPane of the window's outer width. The splitter's
    // layout does the exact clamp, in the client area, bar and both panes'
    // minimums counted.
    int vertSplitterPos = kVertSplitterDefault;
    // Read and kept, though nothing uses it.
    int horizBookmarkSplitterPos = 340;
    // 0 no lower pane, 1 the Search pane, 2 the Filter pane.
    int bottomPane = 0;
    RECT rect{};
};

// Reads the parameters; the window rectangle falls back to `initial` (the
// rectangle the window was created with) key by key, and is then placed on
// the monitors' work areas (`workAreas`) so that the window can be seen.
HistoryWindowParams LoadHistoryWindowParams(IIniFile& ini, const RECT& initial, const std::vector<RECT>& workAreas);

// What the window saves when it closes.
struct HistoryWindowState {
    int vertSplitterPos = 0;
    bool bookmarkPaneShown = false;
    int bottomPane = 0;
    // GetWindowRect now; a minimised window's rectangle (right or bottom
    // edge negative) is replaced by `initial`.
    RECT windowRect{};
};
// The rectangle is placed on the work areas as a loaded one is, and the
// splitter's position given the same rough check against it, so only what
// the next load keeps is written.
void SaveHistoryWindowParams(IIniFile& ini, const HistoryWindowState& state, const RECT& initial,
                             const std::vector<RECT>& workAreas);

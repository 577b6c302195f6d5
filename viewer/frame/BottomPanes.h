#pragma once
#include <string>

// The Search and Filter panes below the grid: which one the horizontal
// splitter shows, and what switching does. Pure state; the window applies
// the steps.
enum class BottomPane { None = 0, Search = 1, Filter = 2 };

struct BottomPaneState {
    bool searchChecked = false;
    bool filterChecked = false;
    // The splitter shows its lower pane (else the grid alone).
    bool lowerShown = false;
    BottomPane lowerPane = BottomPane::None;
};

struct BottomPaneSwitch {
    // The other pane was open: reload the grid without a filter and hide
    // that pane's window.
    bool reloadUnfiltered = false;
    bool hideOther = false;
    // The pane is now open: give it the focus.
    bool focusOwn = false;
};

// The Search or Filter command. Closing the Filter pane with its own
// command keeps the filtered view; only switching to Search (or emptying the
// filter text) ends filtering.
BottomPaneSwitch ToggleBottomPane(BottomPaneState& state, BottomPane pane);

// The value saved as StateBottomPane.
int SavedBottomPane(const BottomPaneState& state);

// What the Filter pane's text does to the grid.
enum class FilterStep { Refresh, End, BeginAndApply, Apply };
FilterStep DecideFilterStep(bool filterActive, const std::wstring& text);

// The status bar's text for a row count.
std::wstring RowCountText(std::size_t rows);

/*
 * Makes the lower-pane decisions with no window. Toggling updates the shared state and returns
 * what the window must do, and the other helpers map the state or the filter text to values.
 */
#include "BottomPanes.h"

#include "NumberText.h"

BottomPaneSwitch ToggleBottomPane(BottomPaneState& state, BottomPane pane) {
    BottomPaneSwitch result;
    if (pane == BottomPane::None) return result;
    const bool search = pane == BottomPane::Search;
    bool& own = search ? state.searchChecked : state.filterChecked;
    bool& other = search ? state.filterChecked : state.searchChecked;
    state.lowerPane = pane;
    own = !own;
    // Toggling flips the shown flag; if the other pane was open it flips back, so switching panes
    // keeps the lower area shown.
    state.lowerShown = !state.lowerShown;
    if (other) {
        result.reloadUnfiltered = true;
        other = false;
        state.lowerShown = !state.lowerShown;
        result.hideOther = true;
    }
    result.focusOwn = own;
    return result;
}

int SavedBottomPane(const BottomPaneState& state) {
    if (state.searchChecked) return 1;
    if (state.filterChecked) return 2;
    return 0;
}

FilterStep DecideFilterStep(bool filterActive, const std::wstring& text) {
    if (text.empty()) return filterActive ? FilterStep::End : FilterStep::Refresh;
    return filterActive ? FilterStep::Apply : FilterStep::BeginAndApply;
}

std::wstring RowCountText(std::size_t rows) {
    return ULongToText(static_cast<unsigned long>(rows)) + L" items in history, ";
}

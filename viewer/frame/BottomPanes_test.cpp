/*
 * Walks one state through a sequence of Search and Filter commands, checking after each step the
 * flags, the shown pane, the returned steps and the saved value; it then checks the filter-text
 * steps and the status text.
 */
#include "BottomPanes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BottomPanes, SwitchingBetweenSearchAndFilter) {
    struct Step {
        BottomPane command;
        bool search;
        bool filter;
        bool lowerShown;
        BottomPane lower;
        bool reload;
        bool focus;
        int saved;
    };
    // lowerPane keeps the last commanded pane even once it is closed; hideOther is expected to
    // equal reload, since the code sets both together.
    const Step steps[] = {
        {BottomPane::Search, true, false, true, BottomPane::Search, false, true, 1},
        // Filter while Search is open: reload without a filter, Filter stays shown.
        {BottomPane::Filter, false, true, true, BottomPane::Filter, true, true, 2},
        // Filter again closes it, keeping the filtered rows.
        {BottomPane::Filter, false, false, false, BottomPane::Filter, false, false, 0},
        {BottomPane::Filter, false, true, true, BottomPane::Filter, false, true, 2},
        {BottomPane::Search, true, false, true, BottomPane::Search, true, true, 1},
        {BottomPane::Search, false, false, false, BottomPane::Search, false, false, 0},
    };
    BottomPaneState state;
    int n = 0;
    for (const Step& s : steps) {
        const BottomPaneSwitch result = ToggleBottomPane(state, s.command);
        EXPECT_EQ(state.searchChecked, s.search) << "step " << n;
        EXPECT_EQ(state.filterChecked, s.filter) << "step " << n;
        EXPECT_EQ(state.lowerShown, s.lowerShown) << "step " << n;
        EXPECT_EQ(state.lowerPane, s.lower) << "step " << n;
        EXPECT_EQ(result.reloadUnfiltered, s.reload) << "step " << n;
        EXPECT_EQ(result.hideOther, s.reload) << "step " << n;
        EXPECT_EQ(result.focusOwn, s.focus) << "step " << n;
        EXPECT_EQ(SavedBottomPane(state), s.saved) << "step " << n;
        ++n;
    }
}

TEST(BottomPanes, FilterTextSteps) {
    // "a" then Backspace: two filter runs, the second ends filtering.
    EXPECT_EQ(DecideFilterStep(false, L"a"), FilterStep::BeginAndApply);
    EXPECT_EQ(DecideFilterStep(true, L"ab"), FilterStep::Apply);
    EXPECT_EQ(DecideFilterStep(true, L""), FilterStep::End);
    // Empty text with no active filter only refreshes the grid.
    EXPECT_EQ(DecideFilterStep(false, L""), FilterStep::Refresh);
}

TEST(BottomPanes, StatusText) {
    EXPECT_EQ(RowCountText(0), L"0 items in history, ");
    // The count is written as plain digits, with no separators.
    EXPECT_EQ(RowCountText(1234567), L"1234567 items in history, ");
}

}  // namespace

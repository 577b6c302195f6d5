#pragma once
#include <windows.h>

#include <optional>
#include <vector>

#include "GridReport.h"

// For window tests in the grid's own process: asks a grid for its report
// as another process does, through a message-only window of the test's
// thread.
namespace grid_report::testing {

// Nothing when the grid gave no report.
std::optional<GridReport> AskGridReport(HWND grid);
// The ids of the rows that show messages, without the marker rows (id 0).
std::vector<int> MessageIds(const std::vector<int>& rowIds);

}  // namespace grid_report::testing

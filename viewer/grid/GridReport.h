#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// What the message grid tells another process about the rows it shows, for
// programs that drive the history window from outside (the end-to-end run):
// they cannot reach the grid's memory. Read-only: asking changes nothing.
//
// The asker sends the grid kGridReportMessage with its own window in wParam;
// the grid answers by sending that window WM_COPYDATA, dwData
// kGridReportCopyTag, holding EncodeGridReport's 32-bit integers, before the
// request returns 1 (0: no report was delivered).
namespace grid_report {

constexpr unsigned kGridReportMessage = 0x8000 + 0x160;  // WM_APP + 0x160, to the grid only
constexpr std::uintptr_t kGridReportCopyTag = 0x4B56'4752;  // "KVGR"

struct GridReport {
    std::vector<int> rowIds;       // the message id of every row of the shown list, top to bottom
    std::vector<int> visibleIds;   // the rows in the client area now, top to bottom
    std::vector<int> selectedIds;  // selected rows, in list order
    int currentId = -1;            // the current row's message id, -1 without one
    bool filtering = false;        // the list shown is the Filter pane's result
    std::vector<int> drawnIds;     // the rows the last paint drew, top to bottom
};

std::vector<std::int32_t> EncodeGridReport(const GridReport& report);
// Nothing when the bytes are not a whole report of this layout.
std::optional<GridReport> DecodeGridReport(const void* data, std::size_t size);

}  // namespace grid_report

/*
 * Asks a grid window for its report over window messages, as another process would, and filters
 * row ids for window tests. AskGridReport makes a message-only window and sends the grid
 * kGridReportMessage with that window's handle. The grid answers with WM_COPYDATA, which the
 * handler decodes into the report captured by reference.
 */
#include "GridReportTesting.h"

#include "TestWindows.h"

namespace grid_report::testing {

std::optional<GridReport> AskGridReport(HWND grid) {
    winui::testing::MapWindow asker;
    if (!asker.CreateMessageOnly(L"KvGridReportTestAsker")) return std::nullopt;
    std::optional<GridReport> report;
    asker.map.On(WM_COPYDATA, [&report](winui::Message& message) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(message.lParam);
        // Data with another tag is refused with 0 and leaves the report empty.
        if (copy->dwData != kGridReportCopyTag) return LRESULT{0};
        report = DecodeGridReport(copy->lpData, copy->cbData);
        return LRESULT{report ? 1 : 0};
    });
    // Any result other than 1 means the grid gave no report.
    if (SendMessageW(grid, kGridReportMessage, reinterpret_cast<WPARAM>(asker.Handle()), 0) != 1) return std::nullopt;
    return report;
}

std::vector<int> MessageIds(const std::vector<int>& rowIds) {
    std::vector<int> ids;
    for (int id : rowIds)
        if (id != 0) ids.push_back(id);
    return ids;
}

}  // namespace grid_report::testing

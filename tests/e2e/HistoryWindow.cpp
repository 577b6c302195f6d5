/*
 * Finds the host's history frame and its child controls from outside that process, and reads its
 * grid through a report exchange instead of the screen. ReadGrid sends the grid a report message
 * carrying the handle of a message-only window of this process. The grid answers with WM_COPYDATA,
 * and that window decodes the answer and stores it in a single shared ReportReceiver. WaitForGrid
 * repeats ReadGrid until a condition holds and, on timeout, appends the last report to the
 * failure. The Find and Filter panes are told apart by which control ids their dialogs contain.
 */
#include "HistoryWindow.h"

#include <algorithm>
#include <optional>

#include "Desktop.h"
#include "StepFailure.h"
#include "Wait.h"

namespace e2e {

namespace {

constexpr const wchar_t* kFrameClass = L"KelvarinHistoryWindow";
constexpr const wchar_t* kFrameTitle = L"Kelvarin";
// The Find and Filter panes both have this edit id, while only the Find pane has the Find Next id
// below.
constexpr int kPaneEdit = 1000;
constexpr int kFindNext = 1001;

HWND FirstChild(HWND parent, const wchar_t* className) {
    const std::vector<HWND> found = desktop::Children(parent, className);
    // Returns the first match in enumeration order, or null when there is none.
    return found.empty() ? nullptr : found.front();
}

// The window that takes the grid's report: message-only, in this process,
// on the thread that asks.
class ReportReceiver {
public:
    static ReportReceiver& Instance() {
        // The receiver is created on first use, and its window belongs to the thread that first
        // asks, so reports must be read from that thread.
        static ReportReceiver receiver;
        return receiver;
    }
    HWND Handle() const { return m_window; }
    std::optional<grid_report::GridReport> Take() {
        std::optional<grid_report::GridReport> taken = std::move(m_last);
        // A moved-from optional still holds a value, so reset is what makes each report readable
        // only once.
        m_last.reset();
        return taken;
    }

private:
    ReportReceiver() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KelvarinE2eGridReport";
        RegisterClassW(&windowClass);
        // The HWND_MESSAGE parent makes the window message-only, so it is never shown and is not
        // found by EnumWindows, and the desktop searches never return it.
        m_window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
        if (!m_window) throw StepFailure("cannot make the window that reads the grid");
    }
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_COPYDATA) {
            const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // A WM_COPYDATA with another tag is refused with FALSE, and the previously stored
            // report is kept.
            if (copy->dwData != grid_report::kGridReportCopyTag) return FALSE;
            Instance().m_last = grid_report::DecodeGridReport(copy->lpData, copy->cbData);
            // The return value becomes the sender's result. It is TRUE only when the data decoded,
            // and the grid's own reply is expected to pass that on as the 1 that ReadGrid checks.
            return Instance().m_last ? TRUE : FALSE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    std::optional<grid_report::GridReport> m_last;
};

}  // namespace

std::vector<int> MessageRows(const std::vector<int>& ids) {
    std::vector<int> rows;
    for (int id : ids)
        if (id > 0) rows.push_back(id);
    return rows;
}

std::string DescribeReport(const grid_report::GridReport& report) {
    auto list = [](const std::vector<int>& ids) {
        const std::vector<int> rows = MessageRows(ids);
        std::string text = std::to_string(rows.size()) + " [";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i == 6 && rows.size() > 10) {
                text += " ...";
                // Beyond 10 rows, only the first six and the last three are shown. For 12 rows,
                // after index 5 the text gets " ..." and i jumps to 9, giving "12 [a b c d e f ...
                // j k l]"; exactly 10 rows are all shown.
                i = rows.size() - 3;
            }
            text += (i ? " " : "") + std::to_string(rows[i]);
        }
        return text + "]";
    };
    return "rows " + list(report.rowIds) + ", visible " + list(report.visibleIds) + ", drawn " +
           list(report.drawnIds) + ", selected " +
           list(report.selectedIds) + ", current " + std::to_string(report.currentId) +
           (report.filtering ? ", filtering" : "");
}

HistoryWindow::HistoryWindow(HWND frame, HWND grid, HWND users, HWND calendar, HWND bookmarks, HWND status)
    : m_frame(frame), m_grid(grid), m_users(users), m_calendar(calendar), m_bookmarks(bookmarks), m_status(status) {}

HWND HistoryWindow::FindFrame(DWORD processId) {
    for (HWND window : desktop::VisibleOfProcess(processId)) {
        // All three must hold: the class, the exact title, and a grid child, which tells the full
        // history frame apart from other windows of the process with the same class.
        if (desktop::ClassName(window) == kFrameClass && desktop::Text(window) == kFrameTitle &&
            FirstChild(window, L"KelvarinMessageGrid"))
            return window;
    }
    return nullptr;
}

HistoryWindow HistoryWindow::Wait(DWORD processId, DWORD milliseconds) {
    HWND frame = nullptr;
    // The lambda stores each probe in frame, so the handle found on the last successful probe is
    // the one kept.
    WaitUntil("the history window \"Kelvarin\" with its grid", milliseconds,
              [&] { return (frame = FindFrame(processId)) != nullptr; });
    struct Part {
        const wchar_t* className;
        HWND window;
    } parts[] = {{L"KelvarinMessageGrid", nullptr}, {L"WTL_MultiSelectTree", nullptr},
                 {L"KelvarinCalendarTree", nullptr}, {L"KelvarinBookmarksTree", nullptr},
                 {L"msctls_statusbar32", nullptr}};
    for (Part& part : parts) {
        part.window = FirstChild(frame, part.className);
        if (!part.window) throw StepFailure("the history window has no " + Narrow(part.className));
    }
    // The order of the parts array matches the constructor's parameters, from grid to status bar.
    return HistoryWindow(frame, parts[0].window, parts[1].window, parts[2].window, parts[3].window, parts[4].window);
}

grid_report::GridReport HistoryWindow::ReadGrid() const {
    ReportReceiver& receiver = ReportReceiver::Instance();
    // Any stale report is discarded first, so the report taken below can only be the answer to
    // this request.
    receiver.Take();
    DWORD_PTR delivered = 0;
    // Not SMTO_BLOCK: the grid's answer arrives while this thread waits here.
    if (!SendMessageTimeoutW(m_grid, grid_report::kGridReportMessage, reinterpret_cast<WPARAM>(receiver.Handle()), 0,
                             SMTO_NORMAL | SMTO_ABORTIFHUNG, 10000, &delivered) ||
        delivered != 1)
        throw StepFailure("the grid did not report its rows");
    std::optional<grid_report::GridReport> report = receiver.Take();
    // The grid returned 1 but nothing was stored, because the copy carried another tag or did not
    // decode.
    if (!report) throw StepFailure("the grid's report could not be read");
    return *report;
}

grid_report::GridReport HistoryWindow::WaitForGrid(const std::string& what, DWORD milliseconds,
                                                   const std::function<bool(const grid_report::GridReport&)>& done) const {
    grid_report::GridReport last;
    try {
        WaitUntil(what, milliseconds, [&] {
            // last is updated even when done rejects the report, so the failure below can show
            // what the grid showed most recently; if the very first read throws, last stays
            // default-constructed.
            last = ReadGrid();
            return done(last);
        });
    } catch (const StepFailure& failure) {
        // Catches both a timeout of WaitUntil and a StepFailure from ReadGrid, and throws again
        // with the last report described.
        throw StepFailure(std::string(failure.what()) + "; the grid shows " + DescribeReport(last));
    }
    return last;
}

std::wstring HistoryWindow::StatusText() const { return desktop::SentText(m_status); }

// The command is posted with a notification code of 0 and no control handle, the form a menu
// command takes.
void HistoryWindow::Command(WORD id) const { PostMessageW(m_frame, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

HWND HistoryWindow::FindPane() const {
    for (HWND pane : desktop::Children(m_frame, L"#32770"))
        if (GetDlgItem(pane, kFindNext)) return pane;
    return nullptr;
}

HWND HistoryWindow::FilterPane() const {
    for (HWND pane : desktop::Children(m_frame, L"#32770"))
        if (GetDlgItem(pane, kPaneEdit) && !GetDlgItem(pane, kFindNext)) return pane;
    return nullptr;
}

}  // namespace e2e

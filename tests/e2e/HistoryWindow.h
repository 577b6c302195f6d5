#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "GridReport.h"
#include "RemoteTreeView.h"

namespace e2e {

// The history window of the host process as another process sees it: the
// frame, its trees, grid, panes and status bar, found by their window
// classes and control ids. The grid's rows are read through its report
// message, never from the screen.
// The message ids of a report's rows without the marker rows (id 0).
std::vector<int> MessageRows(const std::vector<int>& ids);
// A report in a line, for failure messages.
std::string DescribeReport(const grid_report::GridReport& report);

class HistoryWindow {
public:
    // The visible frame of that process, or null.
    static HWND FindFrame(DWORD processId);
    // Waits for the frame and its parts; throws StepFailure when they do not come.
    static HistoryWindow Wait(DWORD processId, DWORD milliseconds);

    HWND Frame() const { return m_frame; }
    HWND Grid() const { return m_grid; }
    const RemoteTreeView& Users() const { return m_users; }
    const RemoteTreeView& Calendar() const { return m_calendar; }
    const RemoteTreeView& Bookmarks() const { return m_bookmarks; }

    // The grid's rows now; throws StepFailure when the grid does not answer.
    grid_report::GridReport ReadGrid() const;
    // Reads the grid until `done` holds for its report; throws StepFailure
    // naming `what` and the last report when it does not within `milliseconds`.
    grid_report::GridReport WaitForGrid(const std::string& what, DWORD milliseconds,
                                        const std::function<bool(const grid_report::GridReport&)>& done) const;
    // The status bar's text ("N items in history, ").
    std::wstring StatusText() const;

    // A frame command, as its tool-bar button or accelerator sends it.
    void Command(WORD id) const;
    // The Search or Filter pane below the grid (null while never created).
    HWND FindPane() const;
    HWND FilterPane() const;

private:
    HistoryWindow(HWND frame, HWND grid, HWND users, HWND calendar, HWND bookmarks, HWND status);

    HWND m_frame;
    HWND m_grid;
    RemoteTreeView m_users;
    RemoteTreeView m_calendar;
    RemoteTreeView m_bookmarks;
    HWND m_status;
};

}  // namespace e2e

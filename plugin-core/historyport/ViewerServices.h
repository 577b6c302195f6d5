#pragma once
#include <windows.h>

#include <functional>

#include "CsvExporter.h"
#include "HistoryWindowThread.h"

class SkypeInfo;

// The dialogs a CSV export asks through, made for the window that starts it.
struct ExportDialogs {
    std::function<FileChooser(HWND owner)> chooser;
    std::function<ReplaceAsker(HWND owner)> replaceAsker;
    std::function<JobRunner(HWND owner)> runner;
    std::function<FailureReporter(HWND owner)> failureReporter;
};
// The save dialog, the replace question, the progress dialog and the
// message box that says why a file could not be made.
ExportDialogs StandardExportDialogs();

// What the history window runs from the rest of the plug-in for the account
// of `names` (which outlives every window started with these): the Options
// dialog, the all-time import with the account's messenger object, and the
// CSV export of grid rows and of calendar periods.
HistoryWindowServices MakeViewerServices(SkypeInfo& names, ExportDialogs dialogs = StandardExportDialogs());

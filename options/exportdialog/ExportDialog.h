#pragma once
#include <windows.h>

#include "Dialog.h"
#include "CsvExporter.h"
#include "ExportJob.h"
#include "ExportWorker.h"

// The export's progress dialog (template 230): runs the job on a worker
// thread, shows the percentages it posts and, once the job has returned,
// how it ended. Ok and Cancel wait for the worker while serving messages.
// Ends with 1 when the export finished (Ok, the close box or Escape keep
// the file), 2 when it was cancelled or failed.
class ExportDialog : public winui::Dialog {
public:
    explicit ExportDialog(ExportJob job) : m_job(std::move(job)) {}

    INT_PTR Run(HWND owner);
    // How the job ended (Cancelled until it has).
    ExportOutcome Outcome() const { return m_outcome; }

    // Posted by the worker: wParam the percentage; and wParam the outcome.
    static constexpr UINT kProgressMessage = WM_APP + 0x140;
    static constexpr UINT kOutcomeMessage = WM_APP + 0x141;

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void OnInit();
    void OnProgress(int percent);
    void OnOutcome(ExportOutcome outcome);
    void Close(bool cancel);

    ExportJob m_job;
    ExportWorker m_worker;
    ExportOutcome m_outcome = ExportOutcome::Cancelled;
    bool m_ended = false;  // the job has returned
};

// What the CSV export needs from the window that starts it (the history
// window, which owns every dialog of the export): the save dialog, the
// question before an existing file is replaced, the progress dialog, and
// the word that the file could not be made.
FileChooser ExportFileChooser(HWND owner);
ReplaceAsker ExportReplaceAsker(HWND owner);
JobRunner ExportDialogRunner(HWND owner);
// A message box over the window (through the message-box seam).
FailureReporter ExportFailureReporter(HWND owner);

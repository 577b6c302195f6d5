/*
 * Runs an ExportJob behind a modal progress dialog, and turns an owner window into the callbacks
 * an export takes: file chooser, replace question, error box and this runner. The dialog starts
 * the job on its ExportWorker when initialised. The worker's progress posts move the bar and text,
 * and a separate outcome message, posted when the job returns, swaps Cancel for OK. Close cancels
 * if asked and the job has not finished, waits for the worker, and ends the dialog with 1 for
 * Finished and 2 otherwise.
 */
#include "ExportDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "AskQuestionDialog.h"
#include "OptionsResources.h"
#include "SaveCsvDialog.h"
#include "Seams.h"
#include "WindowMessages.h"

namespace {

constexpr wchar_t kFinishedText[] = L"Export has complited successfully.";
constexpr wchar_t kFailedText[] = L"The export failed: the file could not be written completely.";

}  // namespace

INT_PTR ExportDialog::Run(HWND owner) { return RunModal(owner, IDD_EXPORT_PROGRESS); }

bool ExportDialog::ProcessMessage(winui::Message& message) {
    switch (message.message) {
        case WM_INITDIALOG:
            OnInit();
            message.result = TRUE;
            return true;
        case kProgressMessage:
            OnProgress(static_cast<int>(message.wParam));
            return true;
        case kOutcomeMessage:
            OnOutcome(static_cast<ExportOutcome>(message.wParam));
            return true;
        case wm::WM_EXPORT_DIALOG_NOTIFY:
            message.result = 0;
            return true;
        case WM_COMMAND:
            if (message.CommandId() == IDOK) {
                Close(false);
                return true;
            }
            if (message.CommandId() == IDCANCEL) {  // also the close box and Escape
                Close(true);
                return true;
            }
            return false;
        default:
            return false;
    }
}

void ExportDialog::OnInit() {
    SendDlgItemMessageW(m_window, IDC_EXPORT_PROGRESS, PBM_SETRANGE32, 0, 100);
    // OK stays disabled until an outcome arrives.
    EnableWindow(GetDlgItem(m_window, IDOK), FALSE);
    EnableWindow(GetDlgItem(m_window, IDCANCEL), TRUE);
    // Without a job nothing starts, and only Cancel is usable.
    if (!m_job) return;
    HWND window = m_window;
    ExportJob job = m_job;
    // The outcome is posted when the job returns, whatever it reported
    // before: a job that ends below 100 still ends the wait for it.
    const bool started = m_worker.Start(
        [job, window](const CancelTest& cancelled, const ProgressReport& progress) {
            // A job that throws counts as Failed, and its outcome is still posted.
            ExportOutcome outcome = ExportOutcome::Failed;
            try {
                outcome = job(cancelled, progress);
            } catch (...) {
            }
            PostMessageW(window, kOutcomeMessage, static_cast<WPARAM>(outcome), 0);
            return outcome;
        },
        m_window, kProgressMessage);
    // When Start refuses or no thread can be created, the dialog shows the failure at once.
    if (!started) OnOutcome(ExportOutcome::Failed);
}

void ExportDialog::OnProgress(int percent) {
    // Once an outcome is shown, late progress posts cannot overwrite its text.
    if (m_ended) return;
    percent = std::clamp(percent, 0, 100);
    SendDlgItemMessageW(m_window, IDC_EXPORT_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    SetDlgItemTextW(m_window, IDC_EXPORT_TEXT, (std::to_wstring(percent) + L"%").c_str());
}

void ExportDialog::OnOutcome(ExportOutcome outcome) {
    m_ended = true;
    m_outcome = outcome;
    if (outcome == ExportOutcome::Cancelled) return;  // Cancel is closing the dialog
    const bool finished = outcome == ExportOutcome::Finished;
    if (finished) SendDlgItemMessageW(m_window, IDC_EXPORT_PROGRESS, PBM_SETPOS, 100, 0);
    SetDlgItemTextW(m_window, IDC_EXPORT_TEXT, finished ? kFinishedText : kFailedText);
    EnableWindow(GetDlgItem(m_window, IDOK), TRUE);
    EnableWindow(GetDlgItem(m_window, IDCANCEL), FALSE);
    SendMessageW(m_window, DM_SETDEFID, IDOK, 0);
    SetFocus(GetDlgItem(m_window, IDOK));
}

void ExportDialog::Close(bool cancel) {
    // After the job finished, every way out keeps the file.
    if (cancel && !(m_ended && m_outcome == ExportOutcome::Finished)) m_worker.Cancel();
    const ExportOutcome waited = m_worker.Wait();
    // m_ended is still false when Wait returned before the outcome message was handled; then
    // Wait's result stands.
    if (!m_ended) m_outcome = waited;
    m_ended = true;
    End(m_outcome == ExportOutcome::Finished ? 1 : 2);
}

FileChooser ExportFileChooser(HWND owner) {
    return [owner](const std::wstring& defaultName) { return ChooseCsvFile(owner, defaultName); };
}

ReplaceAsker ExportReplaceAsker(HWND owner) {
    return [owner](const std::wstring& path) {
        // Replaces only when the question dialog answers 1.
        return AskQuestionDialog(L"The file " + path + L" already exists. Do you want to replace it?").Ask(owner) == 1;
    };
}

FailureReporter ExportFailureReporter(HWND owner) {
    return [owner](const std::wstring& message) {
        seams::ShowMessageBox(owner, message, L"Kelvarin", MB_OK | MB_ICONERROR);
    };
}

JobRunner ExportDialogRunner(HWND owner) {
    return [owner](const ExportJob& job) -> INT_PTR { return ExportDialog(job).Run(owner); };
}

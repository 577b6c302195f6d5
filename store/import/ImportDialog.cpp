/*
 * Runs the import dialog over ImportThread. WM_INITDIALOG starts the thread on the account, and
 * the thread's posted messages set the status text and progress bar. WM_IMPORT_FINISHED passes the
 * skipped and total counts to OnImportFinished, which ends the dialog quietly on cancellation, or
 * after a result or error box otherwise, or restarts the import on Yes to a retry.
 */
#include "ImportDialog.h"

#include <commctrl.h>

#include <cwchar>
#include <string>

#include "ImportDialogResources.h"
#include "Seams.h"
#include "WindowMessages.h"

namespace {

constexpr wchar_t kResultCaption[] = L"Import Result";

// The second value defaults to 0 for formats with one %d, where the extra argument goes unused.
std::wstring Format(const wchar_t* format, int first, int second = 0) {
    wchar_t text[1024];
    std::swprintf(text, sizeof text / sizeof text[0], format, first, second);
    return text;
}

}  // namespace

ImportDialog::ImportDialog(ISkype* account) : m_account(account) {
    m_map.On(WM_INITDIALOG, [this](winui::Message&) -> LRESULT {
        StartImport();
        return TRUE;
    });
    m_map.OnCommand(IDCANCEL, [this](winui::Message&) -> LRESULT {
        // The thread ends the dialog through its result; without one running
        // there is nothing to wait for.
        if (!m_thread.Cancel()) End(IDCANCEL);
        return 0;
    });
    m_map.On(kImportAttachingMessage, [](winui::Message& m) -> LRESULT {
        SetDlgItemTextW(m.window, IDC_IMPORT_STATUS, kImportAttachingText);
        return 0;
    });
    m_map.On(kImportCountsMessage, [](winui::Message& m) -> LRESULT {
        const ImportCounts counts = UnpackImportCounts(m.wParam, m.lParam);
        SetDlgItemTextW(m.window, IDC_IMPORT_STATUS, ImportStatusText(counts).c_str());
        const HWND bar = GetDlgItem(m.window, IDC_IMPORT_PROGRESS);
        // The bar is made visible on each counts message; for example 5 of 25 done sets position
        // 20.
        if (bar) {
            ShowWindow(bar, SW_SHOW);
            SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(ImportPercent(counts)), 0);
        }
        return 0;
    });
    m_map.On(wm::WM_IMPORT_FINISHED, [this](winui::Message& m) -> LRESULT {
        // wParam passes through INT_PTR so a negative marker such as kImportCancelled comes back
        // as -1 rather than a huge unsigned value.
        OnImportFinished(static_cast<int>(static_cast<INT_PTR>(m.wParam)), static_cast<int>(m.lParam));
        return 0;
    });
}

INT_PTR ImportDialog::Run(HWND owner) { return RunModal(owner, IDD_IMPORT_HISTORY); }

void ImportDialog::StartImport() {
    const HWND bar = GetDlgItem(Handle(), IDC_IMPORT_PROGRESS);
    SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    // The bar is reset before this check so a re-import after Yes starts from an empty bar.
    if (m_thread.Running()) return;
    if (!m_thread.Start(m_account.Get(), Handle())) {
        seams::ShowMessageBox(Handle(), L"The import could not be started.", kResultCaption, MB_OK | MB_ICONERROR);
        End(IDCANCEL);
    }
}

void ImportDialog::OnImportFinished(int skipped, int total) {
    // Done before any box, since a Yes below calls StartImport, which does not start while the
    // thread runs.
    m_thread.Finished();
    if (skipped == kImportCancelled || total == kImportCancelled) {
        End(IDCANCEL);
        return;
    }
    if (skipped == kImportAccountFailed || total == kImportAccountFailed) {
        EndAfterBox(seams::ShowMessageBox(Handle(),
                                          L"The chats of the Skype account could not be read, so nothing was "
                                          L"imported.\r\nPlease try again later.",
                                          kResultCaption, MB_OK | MB_ICONERROR));
        return;
    }
    // Example: 12 of 12 skipped shows "0 of the 12 conversations"; Yes reruns the whole import,
    // and any other answer goes to EndAfterBox.
    if (skipped > 0) {
        const int answer = seams::ShowMessageBox(
            Handle(),
            Format(L"%d of the %d conversations were successfully processed and added.\r\nKelvarin unabled to "
                   L"import all the conversations from Skype history,\r\nthey will be processed during the "
                   L"re-import period.\r\n\r\nRe-import right now?",
                   total - skipped, total),
            kResultCaption, MB_YESNO | MB_ICONWARNING);
        if (answer == IDYES)
            StartImport();
        else
            EndAfterBox(answer);
        return;
    }
    EndAfterBox(seams::ShowMessageBox(Handle(), Format(L"%d conversations were successfully processed and added.", total),
                                      kResultCaption, MB_OK | MB_ICONINFORMATION));
}

void ImportDialog::EndAfterBox(int answer) {
    // Every answered box ends with IDCANCEL, the value Run then answers; IDCANCEL itself or 0
    // leaves the dialog up.
    if (answer == IDYES || answer == IDNO || answer == IDOK) End(IDCANCEL);
}

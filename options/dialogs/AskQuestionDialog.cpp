/*
 * Shows the constructor's question in the modal template and ends the dialog with 1 for OK (Yes)
 * or 2 for Cancel.
 */
#include "AskQuestionDialog.h"

#include "OptionsResources.h"

INT_PTR AskQuestionDialog::Ask(HWND owner) { return RunModal(owner, IDD_ASK_QUESTION); }

bool AskQuestionDialog::ProcessMessage(winui::Message& message) {
    switch (message.message) {
        case WM_INITDIALOG:
            SetDlgItemTextW(m_window, IDC_QUESTION, m_question.c_str());
            // Nothing else is done at start, so the standard IDCANCEL from Escape and the close
            // box also ends with 2.
            message.result = TRUE;
            return true;
        case WM_COMMAND:
            if (message.CommandId() == IDOK) {
                End(1);
                return true;
            }
            if (message.CommandId() == IDCANCEL) {
                End(2);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// Only 1 counts as yes; 2 and any other result mean no.
bool AskYesNo(const std::wstring& question) { return AskQuestionDialog(question).Ask(GetActiveWindow()) == 1; }

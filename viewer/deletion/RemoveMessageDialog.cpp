/*
 * Shows the delete confirmation dialog and decides when it is needed. ConfirmMessageDeletion loads
 * the Show flag and runs the dialog only when the flag is set or a non-empty bookmarked list is
 * passed. It then saves the flag in every case, so a dialog run can change it through the check
 * box.
 */
#include "RemoveMessageDialog.h"

#include "IniFile.h"
#include "NumberText.h"
#include "ViewerWindowResources.h"

RemoveMessageDialog::RemoveMessageDialog(std::wstring question, const std::vector<std::wstring>* bookmarked)
    : m_question(std::move(question)), m_bookmarked(bookmarked) {}

INT_PTR RemoveMessageDialog::Run(HWND owner) { return RunModal(owner, IDD_REMOVE_MESSAGE); }

bool RemoveMessageDialog::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case WM_INITDIALOG: {
        BindCheckBox(m_window, IDC_ALWAYS_ASK);
        // A null list counts as zero bookmarked messages.
        const std::size_t count = m_bookmarked ? m_bookmarked->size() : 0;
        const std::wstring note = L"There are " + ULongToText(static_cast<unsigned long>(count)) +
                                  L" bookmarked message(s) among the marked for deleting messages.";
        SetDlgItemTextW(m_window, IDC_BOOKMARK_NOTE, note.c_str());
        SetDlgItemTextW(m_window, IDC_REMOVE_QUESTION, m_question.c_str());
        SetFocus(GetDlgItem(m_window, IDCANCEL));
        // FALSE keeps the dialog manager from moving the focus, so it stays on Cancel.
        message.result = FALSE;  // the focus is set
        return true;
    }
    case WM_COMMAND:
        if (message.CommandId() == IDOK || message.CommandId() == IDCANCEL) {
            // The box is read for both buttons, so the flag follows it whether the user deletes or
            // cancels.
            ReadCheckBox();
            End(message.CommandId());
            message.result = 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool ConfirmMessageDeletion(const std::wstring& question, const std::vector<std::wstring>* bookmarked,
                            IIniFile& settings) {
    RemoveMessageDialog dialog(question, bookmarked);
    dialog.Load(settings);
    bool yes = true;
    // Without the dialog the answer stays yes; a pointer to an empty list acts as null does.
    if (dialog.IsShow() || (bookmarked && !bookmarked->empty())) yes = dialog.Run(GetActiveWindow()) == IDOK;
    dialog.Save(settings);
    return yes;
}

bool ConfirmMessageDeletion(const std::wstring& question, const std::vector<std::wstring>* bookmarked) {
    IniFile settings(IniFile::ApplicationSettings, std::wstring());
    return ConfirmMessageDeletion(question, bookmarked, settings);
}

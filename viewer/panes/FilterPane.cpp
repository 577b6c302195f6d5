/*
 * A modeless dialog pane with a filter edit, a mask check box and a clear button. AfterDefault
 * hooks the edit's WM_CHAR and the check box's WM_LBUTTONDOWN: the control handles the message
 * first, then WM_FILTER_MESSAGES goes to the top-level window, as it also does after the clear
 * button empties the edit. GetFilterText returns the edit's text and records the check box state
 * in m_useMask.
 */
#include "FilterPane.h"

#include "ViewerWindowResources.h"
#include "WindowMessages.h"

FilterPane::FilterPane() : m_edit(*this, WM_CHAR), m_checkBox(*this, WM_LBUTTONDOWN) {}

HWND FilterPane::Create(HWND parent) { return CreateModeless(parent, IDD_FILTER_PANE); }

bool FilterPane::AfterDefault::ProcessMessage(winui::Message& message) {
    if (message.message != m_message) return false;
    message.result = CallDefault(message.message, message.wParam, message.lParam);
    m_pane.NotifyTopLevel();
    return true;
}

std::wstring FilterPane::GetFilterText() {
    m_useMask = IsDlgButtonChecked(m_window, IDC_USE_MASK) == BST_CHECKED;
    HWND edit = GetDlgItem(m_window, IDC_PANE_EDIT);
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // GetWindowTextW returns how many characters it copied, which can be fewer than the length
    // asked for, so the string is cut to that count; an empty edit gives an empty string.
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), length + 1)));
    return text;
}

bool FilterPane::IsVisible() const { return m_window && IsWindowVisible(m_window); }

void FilterPane::SetFocus() {
    if (HWND edit = m_window ? GetDlgItem(m_window, IDC_PANE_EDIT) : nullptr) ::SetFocus(edit);
}

void FilterPane::NotifyTopLevel() { SendMessageW(GetAncestor(m_window, GA_ROOT), wm::WM_FILTER_MESSAGES, 0, 0); }

bool FilterPane::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case WM_INITDIALOG:
        m_clear.SetIcon(IDI_CLEAR, GetDlgItem(m_window, IDC_PANE_CLEAR));
        m_edit.Subclass(GetDlgItem(m_window, IDC_PANE_EDIT));
        m_checkBox.Subclass(GetDlgItem(m_window, IDC_USE_MASK));
        m_layout.Capture(m_window, IDC_PANE_EDIT, {IDC_USE_MASK});
        message.result = FALSE;
        return true;
    case WM_SIZE:
        m_layout.Apply(LOWORD(message.lParam));
        return true;
    case WM_COMMAND:
        if (message.CommandId() == IDC_PANE_CLEAR && message.CommandCode() == BN_CLICKED) {
            ClearPaneEdit(GetDlgItem(m_window, IDC_PANE_EDIT));
            NotifyTopLevel();
            return true;
        }
        return false;
    default:
        return false;
    }
}

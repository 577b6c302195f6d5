/*
 * Runs the Search pane as a modeless dialog. The arrow buttons, and Enter in the subclassed edit,
 * reach Search through WM_COMMAND. Search reads the edit and the check box into members, then
 * sends the search message synchronously to the root window, which reads GetFindText and UseMask
 * while they still match that press. The clear button only empties the edit and starts no search.
 */
#include "FindPane.h"

#include <array>

#include "ViewerWindowResources.h"
#include "WindowMessages.h"

FindPane::FindPane() : m_edit(*this) {}

HWND FindPane::Create(HWND parent) { return CreateModeless(parent, IDD_FIND_PANE); }

bool FindPane::FindEdit::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case WM_GETDLGCODE:
        // The edit's own answer is kept. For Enter, DLGC_WANTALLKEYS is added so the dialog
        // manager hands the key-down to the edit instead of treating it as a default-button press.
        message.result = CallDefault(message.message, message.wParam, message.lParam);
        if (message.wParam == VK_RETURN) message.result |= DLGC_WANTALLKEYS;
        return true;
    case WM_KEYDOWN:
        if (message.wParam != VK_RETURN) return false;
        // Enter takes the same WM_COMMAND path as a click on the right arrow, with no control
        // handle in lParam.
        SendMessageW(m_pane.Handle(), WM_COMMAND, MAKEWPARAM(IDC_FIND_NEXT, BN_CLICKED), 0);
        message.result = 0;
        return true;
    case WM_CHAR:
        // The Enter character that follows the key would only beep.
        if (message.wParam != L'\r') return false;
        message.result = 0;
        return true;
    default:
        return false;
    }
}

bool FindPane::IsVisible() const { return m_window && IsWindowVisible(m_window); }

void FindPane::SetFocus() {
    if (m_window) ::SetFocus(m_window);
}

void FindPane::Search(UINT message) {
    m_useMask = IsDlgButtonChecked(m_window, IDC_USE_MASK) == BST_CHECKED;
    std::array<wchar_t, 100> text{};
    // A 100-character buffer keeps at most 99 characters, so a 150-character edit text is stored
    // as its first 99.
    GetDlgItemTextW(m_window, IDC_PANE_EDIT, text.data(), static_cast<int>(text.size()));
    m_text = text.data();
    SendMessageW(GetAncestor(m_window, GA_ROOT), message, 0, 0);
}

bool FindPane::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case WM_INITDIALOG:
        m_clear.SetIcon(IDI_CLEAR, GetDlgItem(m_window, IDC_PANE_CLEAR));
        m_previous.SetIcon(IDI_ARROW_LEFT, GetDlgItem(m_window, IDC_FIND_PREVIOUS));
        m_next.SetIcon(IDI_ARROW_RIGHT, GetDlgItem(m_window, IDC_FIND_NEXT));
        m_edit.Subclass(GetDlgItem(m_window, IDC_PANE_EDIT));
        m_layout.Capture(m_window, IDC_PANE_EDIT, {IDC_USE_MASK, IDC_FIND_PREVIOUS, IDC_FIND_NEXT});
        // Returning FALSE keeps the dialog manager from giving the focus to a control.
        message.result = FALSE;
        return true;
    case WM_SIZE:
        // The low word is the new client width, which PaneLayout compares with the template's
        // width.
        m_layout.Apply(LOWORD(message.lParam));
        return true;
    case WM_COMMAND:
        if (message.CommandCode() != BN_CLICKED) return false;
        switch (message.CommandId()) {
        case IDC_FIND_NEXT:
            Search(wm::WM_FIND_NEXT);
            return true;
        case IDC_FIND_PREVIOUS:
            Search(wm::WM_FIND_PREV);
            return true;
        case IDC_PANE_CLEAR: {
            ClearPaneEdit(GetDlgItem(m_window, IDC_PANE_EDIT));
            return true;
        }
        default:
            return false;
        }
    default:
        return false;
    }
}

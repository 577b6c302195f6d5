/*
 * The Security page shows each identity in the allow flags as a row with a check box. The row's
 * item data indexes `m_identities`, so the list's sorting cannot mix up contacts. Save writes each
 * row's check state back through ReplaceAllowFlag. Create must run first, because Load and Save do
 * nothing without the list.
 */
#include "SecurityPage.h"

#include <commctrl.h>

#include "OptionsResources.h"
#include "SkypeInfo.h"

SecurityDialog::SecurityDialog() : DialogPage(IDD_SECURITY_PAGE) {}

void SecurityDialog::Create(HWND parent, int x, int y, int cx, int cy) {
    DialogPage::Create(parent, x, y, cx, cy);
    if (!m_window) return;
    m_list = GetDlgItem(m_window, IDC_USER_LIST);
    const LONG_PTR style = GetWindowLongPtrW(m_list, GWL_STYLE);
    // Replaces the view-type bits with report view. Ascending sort means rows do not stay in
    // insertion order, which is why item data, not row position, finds the identity.
    SetWindowLongPtrW(m_list, GWL_STYLE,
                      (style & ~static_cast<LONG_PTR>(LVS_TYPEMASK)) | LVS_REPORT | LVS_SORTASCENDING |
                          LVS_NOCOLUMNHEADER | WS_BORDER | WS_TABSTOP);
    ListView_SetExtendedListViewStyle(m_list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(L"");
    column.cx = 100;
    ListView_InsertColumn(m_list, 0, &column);
}

void SecurityDialog::Load(IIniFile&) {
    if (!m_list || !m_info) return;
    // Both are cleared together, so item data indexes restart at 0 on every Load.
    ListView_DeleteAllItems(m_list);
    m_identities.clear();
    for (const auto& [identity, allowed] : m_info->AllowFlags()) {
        const std::wstring text = m_info->GetDisplayName(identity);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(m_identities.size());
        item.pszText = const_cast<wchar_t*>(text.c_str());
        // The identity's index before push_back: the third identity gets 2.
        item.lParam = static_cast<LPARAM>(m_identities.size());
        m_identities.push_back(identity);
        const int row = ListView_InsertItem(m_list, &item);
        // When insertion fails (-1), the identity is still stored but has no row.
        if (row >= 0) ListView_SetCheckState(m_list, row, allowed);
    }
    // Widens the single column to the longest display name.
    ListView_SetColumnWidth(m_list, 0, LVSCW_AUTOSIZE);
}

void SecurityDialog::Save(IIniFile&) {
    if (!m_list || !m_info) return;
    const int count = ListView_GetItemCount(m_list);
    for (int row = 0; row < count; ++row) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        if (!ListView_GetItem(m_list, &item)) continue;
        const auto index = static_cast<size_t>(item.lParam);
        // Rows with unreadable or out-of-range item data are skipped, and their flags stay as they
        // are.
        if (index >= m_identities.size()) continue;
        m_info->ReplaceAllowFlag(m_identities[index], ListView_GetCheckState(m_list, row) != FALSE);
    }
}

void SecurityDialog::CheckAll(bool checked) {
    const int count = ListView_GetItemCount(m_list);
    // Only the check marks change; nothing reaches the flags until Save.
    for (int row = 0; row < count; ++row) ListView_SetCheckState(m_list, row, checked);
}

bool SecurityDialog::ProcessMessage(winui::Message& message) {
    if (message.message != WM_COMMAND) return false;
    switch (message.CommandId()) {
        case IDC_SELECT_ALL:
            CheckAll(true);
            return true;
        case IDC_DESELECT_ALL:
            CheckAll(false);
            return true;
        case IDOK:
        case IDCANCEL:
            return true;
        default:
            return false;
    }
}

/*
 * Wraps list-view messages, filling LVCOLUMNW and LVITEMW structures from std::wstring arguments
 * and reading results back out of them.
 */
#include "ListViewControl.h"

#include <vector>

namespace winui {

int ListViewControl::InsertColumn(int index, const std::wstring& text, int width) const {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    // The structures take non-const text pointers, but inserting a column only reads the text.
    column.pszText = const_cast<wchar_t*>(text.c_str());
    column.cx = width;
    return static_cast<int>(Send(LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column)));
}

int ListViewControl::InsertItem(int index, const std::wstring& text, LPARAM data) const {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.lParam = data;
    // The position goes in item.iItem; wParam is unused by LVM_INSERTITEMW.
    return static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

std::wstring ListViewControl::ItemText(int index, int column) const {
    // Sizes 256, 1024, 4096, 16384 and 65536 are tried in turn. The message answers the copied
    // length, cut to cchTextMax - 1, so length + 1 < size proves the text fitted. For a
    // 300-character text, 256 answers 255 and fails the test; 1024 then answers 300. Text that
    // fills even 65536 answers an empty string.
    for (size_t size = 256; size <= 65536; size *= 4) {
        std::vector<wchar_t> buffer(size, L'\0');
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(size);
        const auto length = static_cast<size_t>(Send(LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item)));
        if (length + 1 < size) return std::wstring(buffer.data(), length);
    }
    return {};
}

LPARAM ListViewControl::ItemData(int index) const {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    // A failed lookup answers 0, the same as an item whose data is 0.
    return Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam : 0;
}

void ListViewControl::SetChecked(int index, bool checked) const {
    // In a check-box list view, state image 1 is unchecked and 2 is checked. INDEXTOSTATEIMAGEMASK
    // shifts the index into bits 12 to 15, which IsChecked reads back with >> 12.
    SetItemState(index, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

void ListViewControl::SetItemState(int index, UINT state, UINT mask) const {
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    Send(LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
}

}  // namespace winui

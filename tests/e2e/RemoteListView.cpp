/*
 * Reads and selects rows of a list view in another process through one remote block: an LVITEMW
 * followed by a 512-character text buffer.
 */
#include "RemoteListView.h"

#include <commctrl.h>

namespace e2e {

namespace {

constexpr SIZE_T kTextChars = 512;

}  // namespace

RemoteListView::RemoteListView(HWND list) : m_list(list), m_memory(list, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t)) {}

int RemoteListView::Count() const { return static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0)); }

std::wstring RemoteListView::Text(int row, int column) const {
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(m_memory.At(sizeof(LVITEMW)));
    item.cchTextMax = static_cast<int>(kTextChars);
    m_memory.Write(&item, sizeof(item));
    const auto length = static_cast<SIZE_T>(SendMessageW(m_list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), m_memory.At()));
    // LVM_GETITEMTEXTW returns the copied length; zero or a length reaching the buffer's size,
    // where the text may be cut, gives an empty string.
    std::wstring text(length < kTextChars ? length : 0, L'\0');
    if (!text.empty()) m_memory.Read(text.data(), text.size() * sizeof(wchar_t), sizeof(LVITEMW));
    return text;
}

void RemoteListView::Select(int row) const {
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    m_memory.Write(&item, sizeof(item));
    SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), m_memory.At());
}

}  // namespace e2e

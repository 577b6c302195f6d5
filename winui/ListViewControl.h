#pragma once
#include "Control.h"

#include <commctrl.h>

// A list-view control in report view: columns, items with data, check boxes
// and selection.
namespace winui {

class ListViewControl : public Control {
public:
    using Control::Control;

    int InsertColumn(int index, const std::wstring& text, int width) const;
    // Answers the new item's index, -1 on failure.
    int InsertItem(int index, const std::wstring& text, LPARAM data = 0) const;
    bool DeleteAllItems() const { return Send(LVM_DELETEALLITEMS) != 0; }
    int Count() const { return static_cast<int>(Send(LVM_GETITEMCOUNT)); }
    std::wstring ItemText(int index, int column = 0) const;
    LPARAM ItemData(int index) const;
    void SetExtendedStyle(DWORD mask, DWORD style) const { Send(LVM_SETEXTENDEDLISTVIEWSTYLE, mask, style); }
    // With LVS_EX_CHECKBOXES.
    bool IsChecked(int index) const {
        return ((Send(LVM_GETITEMSTATE, index, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12) == 2;
    }
    void SetChecked(int index, bool checked) const;
    void SetItemState(int index, UINT state, UINT mask) const;
    // -1 when none.
    int NextItem(int start, UINT flags) const { return static_cast<int>(Send(LVM_GETNEXTITEM, start, flags)); }
    int Selected() const { return NextItem(-1, LVNI_SELECTED); }
    bool EnsureVisible(int index) const { return Send(LVM_ENSUREVISIBLE, index, FALSE) != 0; }
};

}  // namespace winui

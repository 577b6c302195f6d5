/*
 * Declares a tree-view wrapper in which every member sends tree-view messages through Control's
 * Send. Items are the control's HTREEITEM handles, passed in and out unchanged.
 */
#pragma once
#include "Control.h"

#include <commctrl.h>

// A tree-view control: items, their text, data, state and rectangles.
namespace winui {

class TreeViewControl : public Control {
public:
    using Control::Control;

    // Returns the new item's handle, or null if the control refused it.
    HTREEITEM InsertItem(HTREEITEM parent, HTREEITEM after, const std::wstring& text, int image = -1,
                         int selectedImage = -1, LPARAM data = 0) const;
    // What InsertItem sends (null parent: a root item; null after: last).
    static TVINSERTSTRUCTW MakeInsert(HTREEITEM parent, HTREEITEM after, const std::wstring& text, int image = -1,
                                      int selectedImage = -1, LPARAM data = 0);
    bool DeleteItem(HTREEITEM item) const { return Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)) != 0; }
    // TVI_ROOT as the item empties the whole tree.
    bool DeleteAllItems() const { return DeleteItem(TVI_ROOT); }
    unsigned Count() const { return static_cast<unsigned>(Send(TVM_GETCOUNT)); }

    // code picks the relation as a TVGN_* value. The root, caret and first-visible codes ignore
    // item, so those callers pass null. Null comes back when no such item exists.
    HTREEITEM Next(HTREEITEM item, UINT code) const {
        return reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    HTREEITEM Root() const { return Next(nullptr, TVGN_ROOT); }
    HTREEITEM Child(HTREEITEM item) const { return Next(item, TVGN_CHILD); }
    HTREEITEM Sibling(HTREEITEM item) const { return Next(item, TVGN_NEXT); }
    HTREEITEM Parent(HTREEITEM item) const { return Next(item, TVGN_PARENT); }
    // The selected item.
    HTREEITEM Caret() const { return Next(nullptr, TVGN_CARET); }
    HTREEITEM FirstVisible() const { return Next(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM NextVisible(HTREEITEM item) const { return Next(item, TVGN_NEXTVISIBLE); }
    // TVGN_CARET selects the item; other codes, such as TVGN_DROPHILITE or TVGN_FIRSTVISIBLE,
    // highlight it or scroll to it instead.
    bool Select(HTREEITEM item, UINT code = TVGN_CARET) const {
        return Send(TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item)) != 0;
    }
    // action is a TVE_* code, such as TVE_COLLAPSE or TVE_TOGGLE.
    bool Expand(HTREEITEM item, UINT action = TVE_EXPAND) const {
        return Send(TVM_EXPAND, action, reinterpret_cast<LPARAM>(item)) != 0;
    }
    bool EnsureVisible(HTREEITEM item) const { return Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)) != 0; }

    std::wstring ItemText(HTREEITEM item) const;
    bool SetItemText(HTREEITEM item, const std::wstring& text) const;
    LPARAM ItemData(HTREEITEM item) const;
    bool SetItemData(HTREEITEM item, LPARAM data) const;
    // This message takes the item in wParam and returns only the state bits named in mask.
    UINT ItemState(HTREEITEM item, UINT mask) const {
        return static_cast<UINT>(Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
    }
    bool SetItemState(HTREEITEM item, UINT state, UINT mask) const;
    // The item's text only, or its whole line.
    bool ItemRect(HTREEITEM item, RECT& rect, bool textOnly) const;
    HTREEITEM HitTest(POINT point, UINT* flags = nullptr) const;

    // Returns the list that was set before; kind picks the normal or the state image list.
    HIMAGELIST SetImageList(HIMAGELIST images, int kind = TVSIL_NORMAL) const {
        return reinterpret_cast<HIMAGELIST>(Send(TVM_SETIMAGELIST, kind, reinterpret_cast<LPARAM>(images)));
    }
    // Both colour getters return -1 while the control uses the system colour.
    COLORREF TextColor() const { return static_cast<COLORREF>(Send(TVM_GETTEXTCOLOR)); }
    COLORREF BackColor() const { return static_cast<COLORREF>(Send(TVM_GETBKCOLOR)); }
};

}  // namespace winui

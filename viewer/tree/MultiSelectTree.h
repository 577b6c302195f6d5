#pragma once
#include <windows.h>
#include <commctrl.h>

#include "MultiSelectItems.h"
#include "MessageMap.h"
#include "Window.h"

// A tree view that keeps its own set of selected items beside the native
// single selection, so several items can be selected at once: a click
// selects one item alone, a rubber band dragged over empty space selects the
// visible items it touches, Space toggles the caret item, and releasing a
// key adds the caret item (type-ahead moves the caret). Its own selection is
// painted highlighted; the native selection's highlight is hidden.
//
// Its parent receives WM_NOTIFY with an NMTREEVIEWW (action 1 mouse,
// 2 keyboard, 0 the owner; itemNew: handle, state TVIS_SELECTED or 0,
// stateMask TVIS_SELECTED, lParam the item data):
//   kSelectionChanging (1): answer non-zero to veto the change;
//   kSelectionChanged (2): the change happened.
// and TVN_BEGINDRAGW when a selected item is dragged. The notification
// window gets WM_USERS_SELECTED after each click, button release and key
// release. The parent must reflect WM_NOTIFY back to the control (custom
// drawing and item deletion arrive that way).
class MultiSelectTree : public winui::Window {
public:
    static constexpr UINT kSelectionChanging = 1;
    static constexpr UINT kSelectionChanged = 2;
    enum Action { ByOwner = 0, ByMouse = 1, ByKeyboard = 2 };
    static constexpr const wchar_t* kClassName = L"WTL_MultiSelectTree";

    MultiSelectTree();

    // Creates the control (always WS_CHILD, WS_VISIBLE, WS_CLIPCHILDREN and
    // WS_CLIPSIBLINGS) with the caller's further tree styles.
    HWND Create(HWND parent, const RECT* rect, UINT id, DWORD treeStyle = 0, DWORD exStyle = 0);
    void SetNotifyWindow(HWND window) { m_notifyWindow = window; }

    // Sets the selection mark of the item at `index` (insertion order) with
    // notifications; answers the parent's answer (a veto keeps the mark).
    // Index -1 does nothing.
    LRESULT SelectItem(int index, bool selected, int action);
    // TVM_GETITEMSTATE, which the tree answers with TVIS_SELECTED taken from
    // its own selection.
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    // Every visible item: selected when its text rectangle meets `rect`.
    void SelectItemsInRect(const RECT& rect);
    // TVM_INSERTITEMW below a parent whose text, as the tree shows it, the
    // caller holds: the new item's path is made without asking the tree
    // (under Wine each question costs about half as much as the insert).
    HTREEITEM InsertBelow(TVINSERTSTRUCTW& insert, const std::wstring& parentText);

    MultiSelectItems& Items() { return m_items; }
    const MultiSelectItems& Items() const { return m_items; }
    bool IsBanding() const { return m_banding; }

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void BuildMap();
    LRESULT OnLeftButtonDown(winui::Message& message);
    LRESULT OnMouseMove(winui::Message& message);
    LRESULT OnInsertItem(winui::Message& message);
    LRESULT OnCustomDraw(NMTVCUSTOMDRAW* draw);
    LRESULT Notify(UINT code, HTREEITEM item, bool selected, int action);
    void NotifyUsersSelected();
    void DrawBand(POINT to);
    std::wstring ItemText(HTREEITEM item);
    LPARAM ItemData(HTREEITEM item) const;

    winui::MessageMap m_map;
    HWND m_notifyWindow = nullptr;
    bool m_banding = false;
    POINT m_bandStart{};
    POINT m_bandPoint{};
    MultiSelectItems m_items;
    // The parent of the insert under way and its text, given by InsertBelow.
    HTREEITEM m_knownParent = nullptr;
    const std::wstring* m_knownParentText = nullptr;
};

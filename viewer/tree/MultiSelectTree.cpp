/*
 * Builds a multi-selection tree on a superclassed tree view. The selection lives in
 * MultiSelectItems, not in the tree view; it is shown through custom draw and reported through
 * TVM_GETITEMSTATE. A click selects one item alone, a drag from empty space draws an XOR rubber
 * band that selects the visible items it touches, Space toggles the caret item, and key-downs
 * never reach the tree view. Every change to an item's mark goes through SelectItem, which sends
 * kSelectionChanging and kSelectionChanged to the parent. Insertions record each item's path, and
 * reflected deletions drop it again.
 */
#include "MultiSelectTree.h"

#include <windowsx.h>

#include <array>
#include <cstring>
#include <string>

#include "DragDetect.h"
#include "OnScopeExit.h"
#include "TreeItemPath.h"
#include "WindowMessages.h"

namespace {

// ItemText keeps at most 1023 characters, because the last place holds the terminating null.
constexpr std::size_t kTextBuffer = 1024;  // characters of an item text read back, with its end
// TVS_SHOWSELALWAYS is part of the creation style, but it is removed again once the tree view has
// handled WM_CREATE.
constexpr DWORD kBaseStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TVS_SHOWSELALWAYS;

const winui::WindowClassTraits& TreeClass() {
    // Built once, on the first call, and shared by every tree.
    static const winui::WindowClassTraits traits = [] {
        winui::WindowClassTraits t;
        t.name = MultiSelectTree::kClassName;
        t.baseClass = WC_TREEVIEWW;
        return t;
    }();
    return traits;
}

// A 50 % grey pattern for the rubber band, freed with the object.
class HalftoneBrush {
public:
    HalftoneBrush() {
        const std::array<WORD, 8> bits{0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
        m_bitmap = CreateBitmap(8, 8, 1, 1, bits.data());
        // A brush is made only from a bitmap; the destructor frees the brush before the bitmap it
        // came from.
        if (m_bitmap) m_brush = CreatePatternBrush(m_bitmap);
    }
    ~HalftoneBrush() {
        if (m_brush) DeleteObject(m_brush);
        if (m_bitmap) DeleteObject(m_bitmap);
    }
    HalftoneBrush(const HalftoneBrush&) = delete;
    HalftoneBrush& operator=(const HalftoneBrush&) = delete;
    HBRUSH Get() const { return m_brush; }

private:
    HBITMAP m_bitmap = nullptr;
    HBRUSH m_brush = nullptr;
};

class WindowDc {
public:
    // Holds the window's DC for the object's lifetime and releases it to the same window.
    explicit WindowDc(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    ~WindowDc() {
        if (m_dc) ReleaseDC(m_window, m_dc);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

}  // namespace

// Handlers are registered at construction, before Create, so WM_CREATE already reaches them.
MultiSelectTree::MultiSelectTree() { BuildMap(); }

HWND MultiSelectTree::Create(HWND parent, const RECT* rect, UINT id, DWORD treeStyle, DWORD exStyle) {
    return winui::Window::Create(TreeClass(), parent, L"", kBaseStyle | treeStyle, exStyle, rect, id);
}

// Every message goes through the map; handlers that set handled to false let the message go on to
// the tree view.
bool MultiSelectTree::ProcessMessage(winui::Message& message) { return m_map.Dispatch(message); }

void MultiSelectTree::BuildMap() {
    m_map.On(WM_CREATE, [this](winui::Message& m) {
        // The tree view creates itself first; only then is its style read back and
        // TVS_SHOWSELALWAYS removed.
        const LRESULT result = CallDefault(m.message, m.wParam, m.lParam);
        const LONG_PTR style = GetWindowLongPtrW(m_window, GWL_STYLE);
        SetWindowLongPtrW(m_window, GWL_STYLE, style & ~static_cast<LONG_PTR>(TVS_SHOWSELALWAYS));
        return result;
    });
    m_map.On(WM_DESTROY, [this](winui::Message& m) {
        // Records and paths are dropped here, while the message still goes on to the tree view.
        m_items.Clear();
        m.handled = false;
        return 0;
    });
    m_map.On(WM_SETFOCUS, [this](winui::Message& m) {
        const LRESULT result = CallDefault(m.message, m.wParam, m.lParam);
        // Clears the hide-focus UI state so the focus rectangle shows even when the focus came by
        // mouse.
        SendMessageW(m_window, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        return result;
    });
    // The tree view never sees a key-down: arrows, paging and expanding
    // keys do nothing here.
    m_map.On(WM_KEYDOWN, [](winui::Message&) { return 0; });
    m_map.On(WM_KEYUP, [this](winui::Message& m) {
        // Since key-downs are swallowed, the caret moves only by other means. A key-up adds the
        // caret item to the selection without clearing the others, then notifies.
        const auto caret = reinterpret_cast<HTREEITEM>(SendMessageW(m_window, TVM_GETNEXTITEM, TVGN_CARET, 0));
        if (caret) SelectItem(m_items.IndexOf(caret), true, ByKeyboard);
        NotifyUsersSelected();
        m.handled = false;
        return 0;
    });
    m_map.On(WM_CHAR, [this](winui::Message& m) {
        if (m.wParam != L' ') {
            m.handled = false;
            return LRESULT{0};
        }
        const auto caret = reinterpret_cast<HTREEITEM>(SendMessageW(m_window, TVM_GETNEXTITEM, TVGN_CARET, 0));
        if (caret) {
            // The state is read back through TVM_GETITEMSTATE, which answers from this tree's
            // marks, so Space toggles the shown selection; other characters go on to the tree
            // view.
            const bool selected = (GetItemState(caret, TVIS_SELECTED) & TVIS_SELECTED) != 0;
            SelectItem(m_items.IndexOf(caret), !selected, ByKeyboard);
        }
        return LRESULT{0};
    });
    m_map.On(WM_LBUTTONDOWN, [this](winui::Message& m) { return OnLeftButtonDown(m); });
    m_map.On(WM_LBUTTONUP, [this](winui::Message& m) {
        // Releasing the capture brings WM_CAPTURECHANGED, which erases the band and ends banding.
        if (m_banding) ReleaseCapture();
        NotifyUsersSelected();
        m.handled = false;
        return 0;
    });
    m_map.On(WM_MOUSEMOVE, [this](winui::Message& m) { return OnMouseMove(m); });
    m_map.On(WM_CAPTURECHANGED, [this](winui::Message& m) {
        if (m_banding) {
            // Drawing the band again at its last point inverts the same pixels back, which erases
            // it.
            DrawBand(m_bandPoint);
            m_banding = false;
        }
        m.handled = false;
        return 0;
    });
    m_map.On(TVM_INSERTITEMW, [this](winui::Message& m) { return OnInsertItem(m); });
    // Whoever asks the tree, also from another process, learns the selection
    // it shows, not the tree view's single one.
    m_map.On(TVM_GETITEMSTATE, [this](winui::Message& m) {
        // The tree view's answer is kept for all other bits; TVIS_SELECTED is replaced only when
        // it was asked for and the item has a record.
        auto state = static_cast<UINT>(CallDefault(m.message, m.wParam, m.lParam));
        const int index = m_items.IndexOf(reinterpret_cast<HTREEITEM>(m.wParam));
        if ((m.lParam & TVIS_SELECTED) && index >= 0) {
            state &= ~TVIS_SELECTED;
            if (m_items.At(index).selected) state |= TVIS_SELECTED;
        }
        return static_cast<LRESULT>(state);
    });
    m_map.On(WM_ERASEBKGND, [](winui::Message&) { return 0; });
    m_map.OnReflectedNotify(TVN_DELETEITEMW, [this](winui::Message& m) {
        // The item's record and its path go together.
        m_items.Remove(reinterpret_cast<NMTREEVIEWW*>(m.lParam)->itemOld.hItem);
        return 0;
    });
    m_map.OnReflectedNotify(NM_CUSTOMDRAW, [this](winui::Message& m) {
        return OnCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(m.lParam));
    });
}

LRESULT MultiSelectTree::OnLeftButtonDown(winui::Message& message) {
    const POINT point{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    TVHITTESTINFO hit{};
    hit.pt = point;
    // The hit test also fills hit.flags, which tell a click on the expand button or right of the
    // label from a click on the item.
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(m_window, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    POINT screen = point;
    ClientToScreen(m_window, &screen);

    const bool rightOfItem = (hit.flags & TVHT_ONITEMRIGHT) != 0;
    // A band starts only from empty space or right of a label, and only once DetectDrag reports
    // that the mouse moved far enough; a plain click there falls through.
    if ((!item || rightOfItem) && winui::DetectDrag(m_window, screen)) {
        // Pending paint runs first, so it cannot overwrite the XOR band, which the next DrawBand
        // would then draw back instead of erasing.
        UpdateWindow(m_window);
        // Capture keeps mouse moves coming while the pointer is outside the tree.
        SetCapture(m_window);
        m_bandStart = m_bandPoint = point;
        DrawBand(point);
        m_banding = true;
        return 0;
    }
    message.handled = false;
    // From here the tree view sees the click too. Clicks on expand buttons, right of labels or on
    // items without a record change no selection.
    if (!item || (hit.flags & TVHT_ONITEMBUTTON) || rightOfItem) return 0;
    const int index = m_items.IndexOf(item);
    if (index < 0) return 0;

    const bool dragAllowed = (GetWindowLongPtrW(m_window, GWL_STYLE) & TVS_DISABLEDRAGDROP) == 0;
    // Dragging from an item that is already selected sends the parent a TVN_BEGINDRAGW built here,
    // unless the style has TVS_DISABLEDRAGDROP, and selects nothing.
    if (m_items.At(index).selected && dragAllowed && winui::DetectDrag(m_window, screen)) {
        NMTREEVIEWW drag{};
        drag.hdr.hwndFrom = m_window;
        drag.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_window));
        drag.hdr.code = TVN_BEGINDRAGW;
        drag.itemNew.hItem = item;
        drag.itemNew.lParam = ItemData(item);
        SendMessageW(GetParent(m_window), WM_NOTIFY, drag.hdr.idFrom, reinterpret_cast<LPARAM>(&drag));
        return 0;
    }
    // Select the clicked item alone. Handles are read first: a handler of
    // the notifications may insert or delete items.
    std::vector<HTREEITEM> handles;
    for (int i = 0; i < m_items.Count(); ++i) handles.push_back(m_items.At(i).item);
    // Each index is looked up afresh; a handle whose record went meanwhile gives -1, which
    // SelectItem ignores.
    for (HTREEITEM each : handles) SelectItem(m_items.IndexOf(each), each == item, ByMouse);
    NotifyUsersSelected();
    return 0;
}

LRESULT MultiSelectTree::OnMouseMove(winui::Message& message) {
    message.handled = false;
    if (!m_banding) return 0;
    const POINT point{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    DrawBand(m_bandPoint);
    // The rectangle is normalised: dragging from (50, 40) to (10, 90) gives left 10, top 40, right
    // 50, bottom 90.
    RECT band{std::min(m_bandStart.x, point.x), std::min(m_bandStart.y, point.y), std::max(m_bandStart.x, point.x),
              std::max(m_bandStart.y, point.y)};
    SelectItemsInRect(band);
    // Items whose marks changed repaint before the new band is drawn, for the same reason as on
    // button down.
    UpdateWindow(m_window);
    DrawBand(point);
    m_bandPoint = point;
    return 0;
}

LRESULT MultiSelectTree::OnInsertItem(winui::Message& message) {
    // The tree view inserts first; a failed insert returns 0 and records nothing.
    const auto item = reinterpret_cast<HTREEITEM>(CallDefault(message.message, message.wParam, message.lParam));
    if (!item) return 0;
    // The parent and text as given, rather than asked back from the tree
    // (thousands of inserts fill the users tree).
    const auto* insert = reinterpret_cast<const TVINSERTSTRUCTW*>(message.lParam);
    // TVI_ROOT counts as no parent, which gives a top-level path.
    const HTREEITEM parent = insert->hParent == TVI_ROOT ? nullptr : insert->hParent;
    const bool textGiven = (insert->item.mask & TVIF_TEXT) && insert->item.pszText &&
                           insert->item.pszText != LPSTR_TEXTCALLBACKW;
    // Text is asked back from the tree only when the caller gave none, or gave the callback
    // marker.
    const std::wstring asked = textGiven ? std::wstring() : ItemText(item);
    const std::wstring_view text = textGiven ? std::wstring_view(insert->item.pszText) : std::wstring_view(asked);
    // A parent's text longer than ItemText's buffer is asked for, and cut
    // short, like the text of any parent the caller did not give.
    if (parent && parent == m_knownParent && m_knownParentText->size() < kTextBuffer) {
        m_items.Add(item, TreeItemPath(m_knownParentText, text));
    } else if (parent) {
        const std::wstring parentText = ItemText(parent);
        m_items.Add(item, TreeItemPath(&parentText, text));
    } else {
        m_items.Add(item, TreeItemPath(nullptr, text));
    }
    return reinterpret_cast<LRESULT>(item);
}

HTREEITEM MultiSelectTree::InsertBelow(TVINSERTSTRUCTW& insert, const std::wstring& parentText) {
    // Restored on the way out, also for inserts nested in this one.
    const OnScopeExit restore([this, parent = m_knownParent, text = m_knownParentText] {
        m_knownParent = parent;
        m_knownParentText = text;
    });
    m_knownParent = insert.hParent;
    // The caller's text is borrowed by pointer for the length of the send only.
    m_knownParentText = &parentText;
    return reinterpret_cast<HTREEITEM>(SendMessageW(m_window, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

LRESULT MultiSelectTree::SelectItem(int index, bool selected, int action) {
    // Index -1 from IndexOf, and any other index out of range, is ignored.
    if (index < 0 || index >= m_items.Count()) return 0;
    const HTREEITEM item = m_items.At(index).item;
    // An unchanged mark sends no notification and returns 0.
    if (m_items.At(index).selected == selected) return 0;
    // A nonzero answer to kSelectionChanging vetoes the change and becomes the result.
    if (const LRESULT veto = Notify(kSelectionChanging, item, selected, action)) return veto;
    // The notification may have changed the items: find the record again.
    MultiSelectItem* record = m_items.Find(item);
    if (!record) return 0;
    record->selected = selected;
    RECT line{};
    // FALSE asks for the item's whole line, which is then repainted in its new colours.
    std::memcpy(&line, &item, sizeof item);  // TVM_GETITEMRECT takes the item in the rectangle
    if (SendMessageW(m_window, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&line)))
        InvalidateRect(m_window, &line, TRUE);
    // The result is the parent's answer to kSelectionChanged.
    return Notify(kSelectionChanged, item, selected, action);
}

UINT MultiSelectTree::GetItemState(HTREEITEM item, UINT mask) const {
    // Sent rather than passed to the default, so it goes through this tree's TVM_GETITEMSTATE
    // handler and answers from the records.
    return static_cast<UINT>(SendMessageW(m_window, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask)) & mask;
}

void MultiSelectTree::SelectItemsInRect(const RECT& rect) {
    // Walks only the visible items. Each is selected when its label rectangle meets the band and
    // deselected otherwise, so a shrinking band drops items again; items out of view keep their
    // marks.
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(m_window, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    while (item) {
        RECT text{};
        std::memcpy(&text, &item, sizeof item);
        RECT common{};
        const bool touched = SendMessageW(m_window, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text)) &&
                             IntersectRect(&common, &text, &rect);
        SelectItem(m_items.IndexOf(item), touched, ByMouse);
        item = reinterpret_cast<HTREEITEM>(
            SendMessageW(m_window, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)));
    }
}

LRESULT MultiSelectTree::OnCustomDraw(NMTVCUSTOMDRAW* draw) {
    // At prepaint the control is asked for one notification per item.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    const MultiSelectItem* record = m_items.Find(reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec));
    if (!record) return CDRF_DODEFAULT;
    // The tree's own mark shows in the system highlight colours; unselected items use their own
    // colours where these are set.
    if (record->selected) {
        draw->clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
        draw->clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
    } else {
        if (record->textColour != CLR_INVALID) draw->clrText = record->textColour;
        if (record->backgroundColour != CLR_INVALID) draw->clrTextBk = record->backgroundColour;
        if (draw->nmcd.uItemState & CDIS_SELECTED) {
            // The native selection must not show: paint it as any item.
            auto pick = [](COLORREF own, COLORREF tree, int system) {
                if (own != CLR_INVALID) return own;
                if (tree != CLR_INVALID) return tree;
                return GetSysColor(system);
            };
            const auto treeText = static_cast<COLORREF>(SendMessageW(m_window, TVM_GETTEXTCOLOR, 0, 0));
            const auto treeBack = static_cast<COLORREF>(SendMessageW(m_window, TVM_GETBKCOLOR, 0, 0));
            draw->clrText = pick(record->textColour, treeText, COLOR_WINDOWTEXT);
            draw->clrTextBk = pick(record->backgroundColour, treeBack, COLOR_WINDOW);
            SetTextColor(draw->nmcd.hdc, draw->clrText);
            SetBkColor(draw->nmcd.hdc, draw->clrTextBk);
            // Cleared so the tree view does not draw its native selection for this item.
            draw->nmcd.uItemState &= ~CDIS_SELECTED;
        }
    }
    if (record->font) SelectObject(draw->nmcd.hdc, record->font);
    // CDRF_NEWFONT makes the tree view use the colours and font set here.
    return CDRF_NEWFONT;
}

LRESULT MultiSelectTree::Notify(UINT code, HTREEITEM item, bool selected, int action) {
    NMTREEVIEWW change{};
    change.hdr.hwndFrom = m_window;
    change.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_window));
    change.hdr.code = code;
    change.action = static_cast<UINT>(action);
    change.itemNew.hItem = item;
    // The new mark travels in itemNew.state under the TVIS_SELECTED mask, along with the action
    // and the item's lParam; the parent's answer is returned.
    change.itemNew.state = selected ? TVIS_SELECTED : 0;
    change.itemNew.stateMask = TVIS_SELECTED;
    change.itemNew.lParam = ItemData(item);
    return SendMessageW(GetParent(m_window), WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change));
}

void MultiSelectTree::NotifyUsersSelected() {
    // Nothing is sent while no notify window is set.
    if (m_notifyWindow) SendMessageW(m_notifyWindow, wm::WM_USERS_SELECTED, 0, 0);
}

void MultiSelectTree::DrawBand(POINT to) {
    const RECT r{std::min(m_bandStart.x, to.x), std::min(m_bandStart.y, to.y), std::max(m_bandStart.x, to.x),
                 std::max(m_bandStart.y, to.y)};
    WindowDc dc(m_window);
    HalftoneBrush brush;
    if (!dc.Get() || !brush.Get()) return;
    const HGDIOBJ previous = SelectObject(dc.Get(), brush.Get());
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // Four one-pixel strips form the outline, and with PATINVERT drawing the same rectangle twice
    // restores the pixels. For left 10, top 40, right 50 and bottom 90, the sides start at y 41
    // and run 48 pixels.
    PatBlt(dc.Get(), r.left, r.top, width, 1, PATINVERT);
    PatBlt(dc.Get(), r.left, r.bottom - 1, width, 1, PATINVERT);
    PatBlt(dc.Get(), r.left, r.top + 1, 1, height - 2, PATINVERT);
    PatBlt(dc.Get(), r.right - 1, r.top + 1, 1, height - 2, PATINVERT);
    SelectObject(dc.Get(), previous);
}

std::wstring MultiSelectTree::ItemText(HTREEITEM item) {
    std::array<wchar_t, kTextBuffer> buffer;
    // The buffer starts out terminated, so a failed read still leaves an empty string.
    buffer[0] = L'\0';
    TVITEMW read{};
    read.mask = TVIF_TEXT;
    read.hItem = item;
    read.pszText = buffer.data();
    read.cchTextMax = static_cast<int>(buffer.size());
    // Straight to the tree view: asked once per insert, the text needs no
    // trip through the message queue's sending and our own handlers.
    if (!CallDefault(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)) || !read.pszText) return {};
    // pszText is read rather than the buffer, because the tree view may point it at storage of its
    // own.
    return read.pszText;
}

LPARAM MultiSelectTree::ItemData(HTREEITEM item) const {
    TVITEMW read{};
    read.mask = TVIF_PARAM;
    read.hItem = item;
    // The result is ignored; a failed read leaves lParam at 0 from the zeroed struct.
    SendMessageW(m_window, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
    return read.lParam;
}

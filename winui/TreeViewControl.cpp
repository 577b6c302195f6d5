/*
 * Implements the tree-view calls that need a filled TVITEMW or TVINSERTSTRUCTW. Each struct is
 * built on the stack and passed to the control by Send. Text is lent to the control by pointer for
 * one message only, and ItemText grows its own buffer until it knows the text is whole.
 */
#include "TreeViewControl.h"

#include <vector>

namespace winui {

// Image 3 with selectedImage -1 sets both images to 3. With an image below 0, neither image flag
// is set and no image fields are sent.
TVINSERTSTRUCTW TreeViewControl::MakeInsert(HTREEITEM parent, HTREEITEM after, const std::wstring& text, int image,
                                            int selectedImage, LPARAM data) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = after ? after : TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    // Points into text, so the result is usable only while that string lives.
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.lParam = data;
    if (image >= 0) {
        insert.item.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        insert.item.iImage = image;
        insert.item.iSelectedImage = selectedImage >= 0 ? selectedImage : image;
    }
    return insert;
}

HTREEITEM TreeViewControl::InsertItem(HTREEITEM parent, HTREEITEM after, const std::wstring& text, int image,
                                      int selectedImage, LPARAM data) const {
    TVINSERTSTRUCTW insert = MakeInsert(parent, after, text, image, selectedImage, data);
    return reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

std::wstring TreeViewControl::ItemText(HTREEITEM item) const {
    // Grow until the text fits: the control cuts silently.
    for (size_t size = 256; size <= 65536; size *= 4) {
        std::vector<wchar_t> buffer(size, L'\0');
        TVITEMW query{};
        query.mask = TVIF_TEXT;
        query.hItem = item;
        query.pszText = buffer.data();
        query.cchTextMax = static_cast<int>(size);
        if (!Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query))) return {};
        // Read through query.pszText, since the control may point it at its own storage instead of
        // the buffer.
        std::wstring text(query.pszText);
        // A length of size - 1 filled the buffer and may have been cut, so only a shorter text is
        // returned.
        if (text.size() + 1 < size) return text;
    }
    return {};
}

bool TreeViewControl::SetItemText(HTREEITEM item, const std::wstring& text) const {
    TVITEMW change{};
    change.mask = TVIF_TEXT;
    change.hItem = item;
    change.pszText = const_cast<wchar_t*>(text.c_str());
    return Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change)) != 0;
}

LPARAM TreeViewControl::ItemData(HTREEITEM item) const {
    TVITEMW query{};
    query.mask = TVIF_PARAM;
    query.hItem = item;
    // Returns 0 both on failure and for an item whose data is 0.
    return Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query)) ? query.lParam : 0;
}

bool TreeViewControl::SetItemData(HTREEITEM item, LPARAM data) const {
    TVITEMW change{};
    change.mask = TVIF_PARAM;
    change.hItem = item;
    change.lParam = data;
    return Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change)) != 0;
}

// Only the bits in mask change, and they take their values from state.
bool TreeViewControl::SetItemState(HTREEITEM item, UINT state, UINT mask) const {
    TVITEMW change{};
    change.mask = TVIF_STATE;
    change.hItem = item;
    change.state = state;
    change.stateMask = mask;
    return Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change)) != 0;
}

bool TreeViewControl::ItemRect(HTREEITEM item, RECT& rect, bool textOnly) const {
    // The message takes the item in the rectangle's place.
    *reinterpret_cast<HTREEITEM*>(&rect) = item;
    return Send(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&rect)) != 0;
}

HTREEITEM TreeViewControl::HitTest(POINT point, UINT* flags) const {
    TVHITTESTINFO hit{};
    hit.pt = point;
    HTREEITEM item = reinterpret_cast<HTREEITEM>(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // Point is in client coordinates; flags tells where the point fell relative to the item, or
    // that it missed.
    if (flags) *flags = hit.flags;
    return item;
}

}  // namespace winui

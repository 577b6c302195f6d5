#include "TreeItems.h"

#include "Resources.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

HINSTANCE OwnModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

namespace tree_items {

std::wstring Text(HWND tree, HTREEITEM item) {
    wchar_t buffer[1024] = L"";
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buffer;
    tv.cchTextMax = static_cast<int>(std::size(buffer));
    if (!item || !TreeView_GetItem(tree, &tv)) return {};
    return buffer;
}

LPARAM Data(HWND tree, HTREEITEM item) {
    TVITEMW tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    if (!item || !TreeView_GetItem(tree, &tv)) return 0;
    return tv.lParam;
}

HTREEITEM FirstChild(HWND tree, HTREEITEM item) {
    return item ? TreeView_GetChild(tree, item) : TreeView_GetRoot(tree);
}

HTREEITEM Next(HWND tree, HTREEITEM item) { return TreeView_GetNextSibling(tree, item); }
HTREEITEM Parent(HWND tree, HTREEITEM item) { return TreeView_GetParent(tree, item); }
HTREEITEM Selected(HWND tree) { return TreeView_GetSelection(tree); }

std::vector<HTREEITEM> Children(HWND tree, HTREEITEM item) {
    std::vector<HTREEITEM> children;
    for (HTREEITEM child = FirstChild(tree, item); child; child = Next(tree, child)) children.push_back(child);
    return children;
}

namespace {
void AddSubtree(HWND tree, HTREEITEM item, std::vector<HTREEITEM>& out) {
    for (HTREEITEM child = TreeView_GetChild(tree, item); child; child = Next(tree, child))
        AddSubtree(tree, child, out);
    out.push_back(item);
}
}  // namespace

std::vector<HTREEITEM> Subtree(HWND tree, HTREEITEM item) {
    std::vector<HTREEITEM> items;
    if (item) AddSubtree(tree, item, items);
    return items;
}

HTREEITEM Insert(HWND tree, HTREEITEM parent, HTREEITEM after, const std::wstring& text, int image, LPARAM data) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.lParam = data;
    return TreeView_InsertItem(tree, &insert);
}

HIMAGELIST MakeImageList(const std::vector<UINT>& iconIds) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, static_cast<int>(iconIds.size()), 0);
    if (!list) return nullptr;
    for (UINT id : iconIds) {
        winui::IconHandle icon = winui::LoadIconResource(OwnModule(), id, 16, 16);
        ImageList_AddIcon(list, icon.Get());
    }
    return list;
}

}  // namespace tree_items

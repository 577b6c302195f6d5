#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

// Small reads and writes on a tree-view control's items, shared by the
// left pane's trees.
namespace tree_items {

std::wstring Text(HWND tree, HTREEITEM item);
LPARAM Data(HWND tree, HTREEITEM item);
HTREEITEM FirstChild(HWND tree, HTREEITEM item);  // item null: the first root
HTREEITEM Next(HWND tree, HTREEITEM item);
HTREEITEM Parent(HWND tree, HTREEITEM item);
HTREEITEM Selected(HWND tree);
std::vector<HTREEITEM> Children(HWND tree, HTREEITEM item);  // item null: the roots
// The item and everything below it, children before their parent.
std::vector<HTREEITEM> Subtree(HWND tree, HTREEITEM item);

HTREEITEM Insert(HWND tree, HTREEITEM parent, HTREEITEM after, const std::wstring& text, int image, LPARAM data);
// An image list of 16 x 16 icons loaded from our module in this order;
// null when it cannot be made. The caller destroys it.
HIMAGELIST MakeImageList(const std::vector<UINT>& iconIds);

}  // namespace tree_items

// The module holding the trees' code and resources (the plug-in library,
// or a test program).
HINSTANCE OwnModule();

#pragma once
#include <windows.h>
#include <commctrl.h>

#include <vector>

// Walks over a tree-view control's items and the trees' image lists, shared
// by the left pane's trees (single items through winui::TreeViewControl).
namespace tree_items {

std::vector<HTREEITEM> Children(HWND tree, HTREEITEM item);  // item null: the roots
// The item and everything below it, children before their parent.
std::vector<HTREEITEM> Subtree(HWND tree, HTREEITEM item);

// An image list of 16 x 16 icons loaded from our module in this order;
// null when it cannot be made. The caller destroys it.
HIMAGELIST MakeImageList(const std::vector<UINT>& iconIds);

}  // namespace tree_items

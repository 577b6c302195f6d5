/*
 * Collects tree-view items by following child and sibling links through winui::TreeViewControl,
 * and builds the trees' 16 x 16 icon image lists from this module's resources.
 */
#include "TreeItems.h"

#include "ModulePath.h"
#include "Resources.h"
#include "TreeViewControl.h"

namespace tree_items {

std::vector<HTREEITEM> Children(HWND tree, HTREEITEM item) {
    const winui::TreeViewControl control(tree);
    std::vector<HTREEITEM> children;
    // A null item starts at the first root, so the walk lists the top level.
    for (HTREEITEM child = item ? control.Child(item) : control.Root(); child; child = control.Sibling(child))
        children.push_back(child);
    return children;
}

namespace {
void AddSubtree(const winui::TreeViewControl& tree, HTREEITEM item, std::vector<HTREEITEM>& out) {
    // Recursing before pushing puts children before their parent: a root with children A and B
    // gives A's subtree, then B's, then the root.
    for (HTREEITEM child = tree.Child(item); child; child = tree.Sibling(child)) AddSubtree(tree, child, out);
    out.push_back(item);
}
}  // namespace

std::vector<HTREEITEM> Subtree(HWND tree, HTREEITEM item) {
    std::vector<HTREEITEM> items;
    if (item) AddSubtree(winui::TreeViewControl(tree), item, items);
    return items;
}

HIMAGELIST MakeImageList(const std::vector<UINT>& iconIds) {
    // The initial capacity is the icon count, with a grow size of 0.
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, static_cast<int>(iconIds.size()), 0);
    if (!list) return nullptr;
    for (UINT id : iconIds) {
        winui::IconHandle icon = winui::LoadIconResource(ThisModule(), id, 16, 16);
        ImageList_AddIcon(list, icon.Get());
    }
    return list;
}

}  // namespace tree_items

#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The multi-select tree's own record of its items: each item's selection
// mark and colours in insertion order, and the item path map (TreeItemPath)
// kept in step with insertions and deletions.
struct MultiSelectItem {
    HTREEITEM item = nullptr;
    bool selected = false;
    COLORREF textColour = CLR_INVALID;        // CLR_INVALID: the tree's own
    COLORREF backgroundColour = CLR_INVALID;  // CLR_INVALID: the tree's own
    HFONT font = nullptr;                     // null: the tree's font
};

class MultiSelectItems {
public:
    void Add(HTREEITEM item, std::wstring path);
    // The item's record and its path entry go.
    void Remove(HTREEITEM item);
    void Clear();

    // Index in insertion order, -1 when unknown.
    int IndexOf(HTREEITEM item) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    MultiSelectItem& At(int index) { return m_items[static_cast<std::size_t>(index)]; }
    const MultiSelectItem& At(int index) const { return m_items[static_cast<std::size_t>(index)]; }
    MultiSelectItem* Find(HTREEITEM item);

    // The item inserted under that path, or null.
    HTREEITEM ItemOfPath(const std::wstring& path) const;
    std::size_t PathCount() const;

private:
    using PathMap = std::unordered_map<std::wstring, HTREEITEM>;
    // Enters the waiting paths in insertion order.
    void EnterPaths() const;

    std::vector<MultiSelectItem> m_items;
    // A fill of thousands of items is usually cleared again without anyone
    // asking for a path: paths wait here, in insertion order, until the
    // first question or deletion.
    mutable std::vector<std::pair<HTREEITEM, std::wstring>> m_waiting;
    mutable PathMap m_paths;
    mutable std::unordered_map<HTREEITEM, PathMap::value_type*> m_pathOfItem;  // entry of m_paths
};

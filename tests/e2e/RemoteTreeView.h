#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "RemoteBuffer.h"

namespace e2e {

// A tree view of another process, read and clicked as a user's mouse does.
class RemoteTreeView {
public:
    explicit RemoteTreeView(HWND tree);

    HWND Handle() const { return m_tree; }
    // Children of `parent` (null: the root items), first to last.
    std::vector<HTREEITEM> Children(HTREEITEM parent) const;
    std::wstring Text(HTREEITEM item) const;
    // The first child with exactly this text, or null.
    HTREEITEM FindChild(HTREEITEM parent, const std::wstring& text) const;
    // The first item with exactly this text, depth first from the roots, or null.
    HTREEITEM FindAnywhere(const std::wstring& text, HTREEITEM parent = nullptr) const;
    bool IsSelected(HTREEITEM item) const;
    HTREEITEM Caret() const;
    // Every item shown, children indented by two blanks, for failure messages.
    std::wstring Describe() const;

    void Expand(HTREEITEM item) const;
    // Scrolls the item into view and posts a left click in the middle of its
    // text: button down, then up, as the mouse queues them.
    void Click(HTREEITEM item) const;
    // Keys posted to the tree while it is the focus of its thread.
    void PressKey(UINT key) const;

private:
    POINT Centre(HTREEITEM item) const;
    void Describe(HTREEITEM parent, int depth, std::wstring& out) const;

    HWND m_tree;
    RemoteBuffer m_memory;
};

}  // namespace e2e

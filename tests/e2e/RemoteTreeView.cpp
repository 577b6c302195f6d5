/*
 * Walks, reads and clicks a tree view in another process. Item handles pass as plain values, so
 * walking the tree needs no remote memory. Reading text and the item rectangle goes through one
 * block in the tree's process: a TVITEMW followed by a 512-character text buffer. FindAnywhere and
 * Describe recurse depth first through Children, and Click posts mouse messages at an item's
 * centre.
 */
#include "RemoteTreeView.h"

#include <cwchar>

#include "StepFailure.h"

namespace e2e {

namespace {

constexpr SIZE_T kTextChars = 512;

HTREEITEM Next(HWND tree, UINT how, HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

}  // namespace

RemoteTreeView::RemoteTreeView(HWND tree) : m_tree(tree), m_memory(tree, sizeof(TVITEMW) + kTextChars * sizeof(wchar_t)) {}

std::vector<HTREEITEM> RemoteTreeView::Children(HTREEITEM parent) const {
    std::vector<HTREEITEM> items;
    for (HTREEITEM item = parent ? Next(m_tree, TVGN_CHILD, parent) : Next(m_tree, TVGN_ROOT, nullptr); item;
         item = Next(m_tree, TVGN_NEXT, item))
        items.push_back(item);
    return items;
}

std::wstring RemoteTreeView::Text(HTREEITEM item) const {
    TVITEMW data = {};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = reinterpret_cast<wchar_t*>(m_memory.At(sizeof(TVITEMW)));
    data.cchTextMax = static_cast<int>(kTextChars);
    m_memory.Write(&data, sizeof(data));
    // The whole buffer is read back and cut at its first null character.
    std::wstring text(kTextChars, L'\0');
    // A failed TVM_GETITEMW gives an empty text.
    if (!SendMessageW(m_tree, TVM_GETITEMW, 0, m_memory.At())) return {};
    m_memory.Read(text.data(), text.size() * sizeof(wchar_t), sizeof(TVITEMW));
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

HTREEITEM RemoteTreeView::FindChild(HTREEITEM parent, const std::wstring& text) const {
    for (HTREEITEM item : Children(parent))
        if (Text(item) == text) return item;
    return nullptr;
}

HTREEITEM RemoteTreeView::FindAnywhere(const std::wstring& text, HTREEITEM parent) const {
    for (HTREEITEM item : Children(parent)) {
        // An item is tested before its subtree, and its subtree before its later siblings, so the
        // first match in depth-first order wins.
        if (Text(item) == text) return item;
        if (HTREEITEM found = FindAnywhere(text, item)) return found;
    }
    return nullptr;
}

bool RemoteTreeView::IsSelected(HTREEITEM item) const {
    return (SendMessageW(m_tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_SELECTED) & TVIS_SELECTED) != 0;
}

HTREEITEM RemoteTreeView::Caret() const { return Next(m_tree, TVGN_CARET, nullptr); }

void RemoteTreeView::Describe(HTREEITEM parent, int depth, std::wstring& out) const {
    for (HTREEITEM item : Children(parent)) {
        out += std::wstring(static_cast<std::size_t>(depth) * 2, L' ') + Text(item) + (IsSelected(item) ? L" [selected]" : L"") + L"\n";
        Describe(item, depth + 1, out);
    }
}

std::wstring RemoteTreeView::Describe() const {
    std::wstring out;
    Describe(nullptr, 0, out);
    return out;
}

void RemoteTreeView::Expand(HTREEITEM item) const { SendMessageW(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item)); }

POINT RemoteTreeView::Centre(HTREEITEM item) const {
    // TVM_GETITEMRECT takes the item in the rectangle it fills.
    RECT rect = {};
    m_memory.Write(&rect, sizeof(rect));
    m_memory.Write(&item, sizeof(item));
    // TRUE asks for the rectangle of the item's text only, so the centre lies on the label.
    if (!SendMessageW(m_tree, TVM_GETITEMRECT, TRUE, m_memory.At()))
        throw StepFailure("the tree item \"" + Narrow(Text(item)) + "\" has no place on the screen");
    m_memory.Read(&rect, sizeof(rect));
    // The rectangle's midpoint, in the tree's client coordinates: left 10 and right 90 give x =
    // 50.
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void RemoteTreeView::Click(HTREEITEM item) const {
    SendMessageW(m_tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    const POINT p = Centre(item);
    PostMessageW(m_tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(m_tree, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    // A press on a selected item of the users tree first waits whether it
    // drags, which takes the release; the tree view then waits for one more.
    PostMessageW(m_tree, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

void RemoteTreeView::PressKey(UINT key) const {
    PostMessageW(m_tree, WM_KEYDOWN, key, 1);
    // The key-up lParam has repeat count 1 and the previous-state and transition bits set, as a
    // real key release has.
    PostMessageW(m_tree, WM_KEYUP, key, 0xC0000001);
}

}  // namespace e2e

/*
 * Implements the bookmarks tree-view window. LoadBookmarks reads every stored bookmark into items,
 * and AddBookmarks stores new ones before appending their items. m_bookmarks maps each message id
 * to its title and item handle, so lookups and drops need no tree walk. Each item's lParam holds
 * its message id, which clicks, key presses and deletes read back. The store is changed before the
 * tree: an item is added only after the insert succeeded and removed only after the delete
 * succeeded. A left click publishes the id, while Enter, Space and a single delete send
 * WM_GOTO_BOOKMARK to the top-level window.
 */
#include "TreeViewBookMarks.h"

#include <windowsx.h>

#include "BookmarkStatements.h"
#include "BookmarkTitle.h"
#include "MenuPlacement.h"
#include "Resources.h"
#include "TreeItems.h"
#include "ViewerResources.h"
#include "WindowMessages.h"

using namespace wm;

namespace {

winui::WindowClassTraits BookmarksClass() {
    winui::WindowClassTraits traits;
    traits.name = L"KelvarinBookmarksTree";
    traits.baseClass = WC_TREEVIEWW;
    return traits;
}

}  // namespace

TreeViewBookMarks::~TreeViewBookMarks() {
    // The window goes first, so the image list is freed only after the tree that shows it.
    Destroy();
    if (m_images) ImageList_Destroy(m_images);
}

HWND TreeViewBookMarks::Create(HWND parent, const RECT& rect) {
    return winui::Window::Create(BookmarksClass(), parent, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TVS_FULLROWSELECT,
                                 WS_EX_CLIENTEDGE, &rect, kControlId);
}

void TreeViewBookMarks::LoadBookmarks() {
    // The list holds one icon at index 0, which AddItem gives every item.
    m_images = tree_items::MakeImageList({IDI_TREE_BOOKMARK});
    SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
    TreeView_SetImageList(m_window, m_images, TVSIL_NORMAL);
    BookmarkList stored;
    SelectBookmarks(stored);
    // Loading stops at the first item the tree refuses, so later stored bookmarks stay in the
    // table but not in the tree.
    for (const BookmarkRecord& bookmark : stored)
        if (!AddItem(bookmark.messageId, bookmark.body)) break;
}

bool TreeViewBookMarks::AddItem(int messageId, const std::wstring& title) {
    HTREEITEM item = Tree().InsertItem(nullptr, TVI_LAST, title, 0, 0, messageId);
    if (!item) return false;
    // The title serves GetBookmarkTexts, and the handle serves ItemOf and DropBookmark.
    m_bookmarks[messageId] = Entry{title, item};
    return true;
}

void TreeViewBookMarks::AddBookmarks(const std::vector<int>& messageIds, const std::vector<std::wstring>& texts) {
    // Only pairs present in both vectors count, and surplus ids or texts are ignored.
    const size_t count = std::min(messageIds.size(), texts.size());
    for (size_t i = 0; i < count; ++i) {
        const std::wstring title = MakeBookmarkTitle(texts[i]);
        // The store is written first, so an id already bookmarked never gets a second item: adding
        // 1005 again leaves its title as it was.
        if (InsertBookmark(messageIds[i], title) != 0) continue;  // bookmarked before, or the store failed
        if (!AddItem(messageIds[i], title)) break;
    }
}

int TreeViewBookMarks::MessageIdOf(HTREEITEM item, bool* read) const {
    TVITEMW tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    // A null item or a failed read answers 0 with *read false, which lets callers tell a failed
    // read apart from an id of 0.
    const bool ok = item && TreeView_GetItem(m_window, &tv);
    if (read) *read = ok;
    return ok ? static_cast<int>(tv.lParam) : 0;
}

void TreeViewBookMarks::GetBookmarkId(HTREEITEM item, std::vector<int>& out) const { out.push_back(MessageIdOf(item)); }

void TreeViewBookMarks::RemoveBookmarkItem(HTREEITEM item) {
    bool read = false;
    const int messageId = MessageIdOf(item, &read);
    // When the store delete fails, the map entry and the item both stay, keeping the tree and the
    // table alike.
    if (!read || DeleteBookmark(messageId) != 0) return;
    m_bookmarks.erase(messageId);
    TreeView_DeleteItem(m_window, item);
}

void TreeViewBookMarks::DropBookmark(int messageId) {
    auto it = m_bookmarks.find(messageId);
    if (it == m_bookmarks.end()) return;
    // Unlike RemoveBookmarkItem, this leaves the store untouched.
    TreeView_DeleteItem(m_window, it->second.item);
    m_bookmarks.erase(it);
}

void TreeViewBookMarks::GetBookmarkTexts(const std::vector<int>& messageIds, std::vector<std::wstring>& out) const {
    out.clear();
    for (int id : messageIds) {
        auto it = m_bookmarks.find(id);
        if (it != m_bookmarks.end()) out.push_back(it->second.title);
    }
}

HTREEITEM TreeViewBookMarks::ItemOf(int messageId) const {
    auto it = m_bookmarks.find(messageId);
    return it == m_bookmarks.end() ? nullptr : it->second.item;
}

bool TreeViewBookMarks::IsVisible() const { return IsWindowVisible(m_window) != FALSE; }

void TreeViewBookMarks::SetFocus() { ::SetFocus(m_window); }

// lParam carries the mouse message's client coordinates. Only a hit on the item's icon or label
// counts, not the indent or the empty part of the row.
HTREEITEM TreeViewBookMarks::HitItem(LPARAM clientPoint) const {
    TVHITTESTINFO hit{};
    hit.pt = {GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
    HTREEITEM item = TreeView_HitTest(m_window, &hit);
    return (hit.flags & TVHT_ONITEM) ? item : nullptr;
}

void TreeViewBookMarks::GoToBookmark(HTREEITEM item) {
    HWND top = GetAncestor(m_window, GA_ROOT);
    // The item handle travels in wParam. Nothing is sent for a null item or when there is no root
    // window.
    if (item && top) SendMessageW(top, WM_GOTO_BOOKMARK, reinterpret_cast<WPARAM>(item), 0);
}

LRESULT TreeViewBookMarks::OnRightClick(winui::Message& message) {
    HTREEITEM item = HitItem(message.lParam);
    // The menu opens only over the item that already holds the caret; a right click anywhere else
    // does nothing.
    if (!item || item != Tree().Caret()) return 0;
    POINT at{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    ClientToScreen(m_window, &at);
    // TPM_RETURNCMD returns the chosen command instead of posting WM_COMMAND, and gives 0 when
    // nothing was chosen.
    const UINT command = ShowTreeMenu(m_window, kMenuId, TPM_RETURNCMD | TPM_VERTICAL, &at);
    if (command == kDeleteBookmark) {
        RemoveBookmarkItem(item);
        // After the deletion the caret is on whichever item the tree selected next, and the window
        // is asked to show that one.
        GoToBookmark(Tree().Caret());
    } else if (command == kDeleteAll) {
        // The roots are collected before any deletion, so the loop walks a fixed list. A root
        // whose store delete fails stays in the tree.
        for (HTREEITEM root : tree_items::Children(m_window, nullptr)) RemoveBookmarkItem(root);
    }
    return 0;
}

bool TreeViewBookMarks::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case WM_LBUTTONDOWN: {
        bool read = false;
        HTREEITEM item = HitItem(message.lParam);
        const int messageId = MessageIdOf(item, &read);
        // This publishes on button down, before the tree handles its own selection change.
        if (read) PublishSelectItem(messageId);
        return false;  // the tree selects the clicked item as usual
    }
    case WM_RBUTTONDOWN:
        message.result = OnRightClick(message);
        return true;
    case WM_KEYDOWN:
        // Enter and Space are consumed here, and every other key goes on to the tree.
        if (message.wParam == VK_RETURN || message.wParam == VK_SPACE) {
            GoToBookmark(Tree().Caret());
            message.result = 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}

#pragma once
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "IFocusClient.h"
#include "ISelectCtrlItem.h"
#include "PublisherTemplate.h"
#include "TreeFont.h"
#include "TreeViewControl.h"
#include "Window.h"

// The "Bookmarks" panel: one item per bookmarked message, titled with the
// start of the message. A click publishes the message to the subscribers
// (cache, grid, users tree, calendar); Enter or Space asks the window to
// show it; the context menu deletes one bookmark or all. The table
// Bookmarks is the lasting copy; the tree reads it once.
class TreeViewBookMarks : public winui::Window, public IFocusClient, public PublisherTemplate<ISelectCtrlItem> {
public:
    static constexpr UINT kControlId = 111;
    static constexpr UINT kMenuId = 165;
    static constexpr UINT kDeleteBookmark = 0x8015;
    static constexpr UINT kDeleteAll = 0x8036;

    TreeViewBookMarks() = default;
    ~TreeViewBookMarks() override;

    HWND Create(HWND parent, const RECT& rect);
    // Image list, font and every stored bookmark; once, after Create.
    void LoadBookmarks();
    // Bookmarks the messages (texts: "sender: message"); a message that is
    // bookmarked already is left as it is.
    void AddBookmarks(const std::vector<int>& messageIds, const std::vector<std::wstring>& texts);
    // Appends the item's message id (0 when the item cannot be read).
    void GetBookmarkId(HTREEITEM item, std::vector<int>& out) const;
    // Deletes the bookmark from the store and, when that worked, the item.
    void RemoveBookmarkItem(HTREEITEM item);
    // Drops the item of a bookmark the store no longer holds.
    void DropBookmark(int messageId);
    // The titles of the bookmarked ones among the ids, in their order.
    void GetBookmarkTexts(const std::vector<int>& messageIds, std::vector<std::wstring>& out) const;
    size_t Count() const { return m_bookmarks.size(); }
    HTREEITEM ItemOf(int messageId) const;

    bool IsVisible() const override;
    void SetFocus() override;
    int GetFocusOrder() const override { return focus_order::kBookmarks; }

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    winui::TreeViewControl Tree() const { return winui::TreeViewControl(m_window); }
    struct Entry {
        std::wstring title;
        HTREEITEM item = nullptr;
    };
    bool AddItem(int messageId, const std::wstring& title);
    int MessageIdOf(HTREEITEM item, bool* read = nullptr) const;
    HTREEITEM HitItem(LPARAM clientPoint) const;
    void GoToBookmark(HTREEITEM item);
    LRESULT OnRightClick(winui::Message& message);

    std::map<int, Entry> m_bookmarks;
    TreeFont m_font;
    HIMAGELIST m_images = nullptr;
};

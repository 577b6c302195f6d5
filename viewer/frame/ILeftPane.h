#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ICalendarTree.h"
#include "IFocusClient.h"
#include "ISelectCtrlItem.h"
#include "PublisherTemplate.h"

class Commander;
class IIniFile;
class SkypeInfo;
class AllowHistoryFlags;

// The history window's left pane (users, calendar and bookmarks trees) as
// the frame uses it. The left pane implements it; the frame's tests use a
// stand-in. Every call comes on the window's own thread.
//
// Messages between them: the users tree sends WM_USERS_SELECTED to the
// pane, which sends WM_UPDATE_HISTORY to the frame; the frame then reads
// SelectedUsers. The calendar's and users tree's "Clear history" reach the
// frame through Commander::DeleteChats with conversation ids (and for the
// calendar the item's period), never with message times.
class ILeftPane {
public:
    // Creates the pane as a child of `parent` (the vertical splitter),
    // title "NestedWindow". `commander` and the name cache outlive it;
    // `flags` may be null.
    virtual HWND Create(HWND parent, const RECT& rect, Commander* commander, SkypeInfo* names,
                        AllowHistoryFlags* flags) = 0;
    virtual HWND Handle() const = 0;

    // Its settings ([NestedWindowParam], [UserListParam]).
    virtual void Load(IIniFile& settings) = 0;
    virtual void Save(IIniFile& settings) = 0;

    // The (group, user name) pairs selected in the users tree.
    virtual std::vector<std::pair<std::wstring, std::wstring>> SelectedUsers() const = 0;
    // Selects the users of these keys ("group:user"), or the first age
    // group of "Recent Users"; both end in WM_UPDATE_HISTORY to the frame.
    virtual void SelectUsers(const std::vector<std::wstring>& keys) = 0;
    virtual void SelectDefaultUsers() = 0;
    // Layout for "all conversations": the collapsed "Recent Users" group,
    // then the first path expanded.
    virtual void ShowAllConversationsLayout() = 0;
    // The first selected user becomes the caret item, scrolled into view.
    virtual void SelectFirstSelected() = 0;
    // Selects a conversation by identity in the users tree.
    virtual void SelectByIdentity(const std::wstring& identity) = 0;
    // Rebuilds the users tree from the name cache, keeping the selection.
    virtual void ReloadUserList() = 0;
    // Redraws the users whose history permission changed.
    virtual void RefreshContacts(const std::map<std::wstring, bool>& changes) = 0;
    // A new message: the user names whose conversations now need to be
    // shown again when the tree changed its structure, else nothing.
    virtual std::vector<std::wstring> OnNewMessage(const std::wstring& conversationIdentity,
                                                   std::int64_t time) = 0;

    // Bookmarks tree.
    virtual void AddBookmarks(const std::vector<int>& messageIds, const std::vector<std::wstring>& texts) = 0;
    virtual void GetBookmarkTexts(const std::vector<int>& messageIds, std::vector<std::wstring>& texts) = 0;
    // The message id of a bookmarks-tree item (wParam of WM_GOTO_BOOKMARK);
    // empty when the item cannot be read.
    virtual std::vector<int> BookmarkIdsOfItem(LPARAM item) = 0;
    // Drops the tree item of a bookmark the store no longer holds (its
    // message was deleted).
    virtual void DropBookmark(int messageId) { (void)messageId; }

    // What the window connects to its message cache, grid and Tab key; null
    // or empty in a stand-in. The cache and the grid subscribe to both
    // publishers, cache first.
    virtual ICalendarTree* Calendar() { return nullptr; }
    virtual PublisherTemplate<ISelectCtrlItem>* CalendarPublisher() { return nullptr; }
    virtual PublisherTemplate<ISelectCtrlItem>* BookmarksPublisher() { return nullptr; }
    virtual std::vector<IFocusClient*> FocusClients() { return {}; }
    // The calendar's newest year, month and day opened (after new messages).
    virtual void ExpandCalendarFirstPath() {}
    // Where the calendar's "Excel CSV" goes: [start, end) of the
    // conversations; kind 0 year, 1 month, 2 day.
    using PeriodExporter =
        std::function<void(std::int64_t start, std::int64_t end, const std::vector<int>& ids, int kind)>;
    virtual void SetPeriodExporter(PeriodExporter exporter) { (void)exporter; }

protected:
    ~ILeftPane() = default;
};

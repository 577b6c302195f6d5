#pragma once
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <memory>
#include <vector>

#include "CalendarPeriod.h"
#include "ICalendarTree.h"
#include "IFocusClient.h"
#include "ISelectCtrlItem.h"
#include "PublisherTemplate.h"
#include "TreeFont.h"
#include "TreeViewControl.h"
#include "Window.h"

// The "Calendar" panel: the years, months and days that hold messages of
// the shown conversations, newest first, and below a day the conversations
// that spoke on it when several are shown. Children are read from the store
// only when their parent is opened. A click publishes the shown
// conversations and the first message time of the period; the context menu
// expands, clears the period's history or exports it.
//
// Runs on the history window's thread only: calls from other threads throw
// (the window posts them over as copies).
class DatesTreeView : public winui::Window,
                      public IFocusClient,
                      public ICalendarTree,
                      public ISelectCtrlItem,
                      public PublisherTemplate<ISelectCtrlItem> {
public:
    static constexpr UINT kControlId = 116;
    static constexpr UINT kMenuId = 184;  // IDR_MENU_CALENDAR
    static constexpr UINT kExpandAll = 32800;
    static constexpr UINT kClearHistory = 32792;
    static constexpr UINT kExportCsv = 32828;

    DatesTreeView();
    ~DatesTreeView() override;

    HWND Create(HWND parent, const RECT& rect);
    // Image list, font and buttons; after Create.
    void Init();
    // Receives WM_RECHANGE_DATE and WM_EXPORT_PERIOD; and WM_CLEAR_PERIOD_HISTORY.
    void SetNotifyWindow(HWND window) { m_notify = window; }
    void SetClearHistoryWindow(HWND window) { m_clearHistory = window; }

    // ICalendarTree
    void Fill(const std::vector<std::tm>& years, const std::vector<int>& ids) override;
    void Clear() override;
    Item AddDate(std::int64_t time, int conversationId, const std::vector<int>& ids, Item parent,
                 int level) override;

    void ExpandFirstPath();
    // Hit-tests the line at y; builds its children; publishes its period
    // unless it is `previous` or x misses the line. Answers the item.
    HTREEITEM RechangeDate(HTREEITEM previous, int x, int y);
    // Removes the item and every ancestor it leaves without children.
    void RemoveItem(HTREEITEM item);
    // Counts the times the tree was emptied (Clear, a fill of other
    // conversations). An item handle kept across work that may refill the
    // tree names the same item only while this stays the same: a new item
    // may have the handle of one that went.
    unsigned Clears() const { return m_clears; }
    // The data of the selected item; null when none.
    const CalendarItem* SelectedItemData() const;
    const CalendarItem* ItemData(HTREEITEM item) const;
    // The conversations the tree shows (its first year's ids).
    std::vector<int> ShownIds() const;
    // Whether it shows more than one conversation (days then list theirs).
    bool ShowsSeveral() const;
    // First message time at or after the start of the item's period; 0 when none.
    std::int64_t GetItemTime(HTREEITEM item) const;
    void BuildChildren(HTREEITEM item);

    // ISelectCtrlItem: a picked bookmark selects its day when it is built.
    void OnSelectTime(std::int64_t) override {}
    void OnSelectItem(int messageId) override;
    void OnSelectConversations(const std::vector<int>&, std::int64_t) override {}

    // IFocusClient
    bool IsVisible() const override;
    void SetFocus() override;
    int GetFocusOrder() const override { return focus_order::kCalendar; }

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    winui::TreeViewControl Tree() const { return winui::TreeViewControl(m_window); }
    // `after`: the sibling the item follows (TVI_FIRST, TVI_LAST or an item).
    HTREEITEM AddItem(HTREEITEM parent, const std::wstring& text, int image, int level, const std::tm& date,
                      std::vector<int> ids, bool withPlaceholder, HTREEITEM after = TVI_LAST);
    HTREEITEM AddYearItem(const std::tm& date, const std::vector<int>& ids, HTREEITEM after = TVI_LAST);
    HTREEITEM AddMonthItem(HTREEITEM parent, const std::vector<int>& ids, const std::tm& date,
                           HTREEITEM after = TVI_LAST);
    HTREEITEM AddDayItem(HTREEITEM parent, const std::vector<int>& ids, const std::tm& date,
                         HTREEITEM after = TVI_LAST);
    // Where a new year, month or day starting at `start` goes among the
    // children of parent (the years when none) so they stay newest first.
    HTREEITEM PlaceOfPeriod(HTREEITEM parent, std::int64_t start) const;
    HTREEITEM AddConversationItem(HTREEITEM parent, const std::tm& day, int conversationId, int type,
                                  const std::wstring& name);
    void DeleteItem(HTREEITEM item);
    bool ChildrenUnread(HTREEITEM item) const;
    HTREEITEM FindChildByText(HTREEITEM parent, const std::wstring& text) const;
    HTREEITEM FindDateItem(std::int64_t time) const;
    void Publish(HTREEITEM item);
    void ExpandAll(HTREEITEM first);
    void RequireOwnerThread(const char* what) const;

    LRESULT OnKeyDown(winui::Message& message);
    LRESULT OnLButtonDown(winui::Message& message);
    LRESULT OnContextMenu(winui::Message& message);
    LRESULT OnCommand(winui::Message& message);

    winui::MessageMap m_map;
    std::map<HTREEITEM, std::unique_ptr<CalendarItem>> m_items;
    TreeFont m_font;
    HIMAGELIST m_images = nullptr;
    HWND m_notify = nullptr;
    HWND m_clearHistory = nullptr;
    DWORD m_ownerThread = 0;
    bool m_publishing = false;
    unsigned m_clears = 0;
};

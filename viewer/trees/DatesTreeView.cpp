/*
 * Shows the years, months and days holding messages of the shown conversations as a Win32 tree,
 * with each item's CalendarItem owned in a map keyed by its handle. Fill adds the years, each with
 * an empty placeholder child. BuildChildren swaps a placeholder for the real children read from
 * the store. Clicks, keys and AddDate find or build items, and Publish sends the subscribers the
 * shown ids with the first message time of an item's period. Every item added or deleted also goes
 * into or out of m_items, so ItemData answers null only for placeholders and unknown handles.
 */
#include "DatesTreeView.h"

#include <windowsx.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "CalendarStatements.h"
#include "DateFormatter.h"
#include "MenuPlacement.h"
#include "MessageLookups.h"
#include "PopupMenu.h"
#include "Resources.h"
#include "TreeItems.h"
#include "ViewerResources.h"
#include "WindowMessages.h"

using namespace wm;

namespace {

// Indexes into the image list built by Init: contact and group icons.
constexpr int kConversationImage = 7;
constexpr int kGroupChatImage = 8;

// Superclasses the common tree view control under its own class name.
winui::WindowClassTraits CalendarClass() {
    winui::WindowClassTraits traits;
    traits.name = L"KelvarinCalendarTree";
    traits.baseClass = WC_TREEVIEWW;
    return traits;
}

// Fixed on the 1st so the day of the date cannot change the text. FindChildByText and AddDate
// match months by this same text, so both must build it here.
std::wstring MonthText(const std::tm& date) {
    std::tm month{};
    month.tm_year = date.tm_year;
    month.tm_mon = date.tm_mon;
    month.tm_mday = 1;
    return UserDateFormatter().Format(month, L"%B");
}

// tm_year counts from 1900, so 124 gives "2024". Days have no leading zero: "1", not "01".
std::wstring YearText(const std::tm& date) { return std::to_wstring(date.tm_year + 1900); }
std::wstring DayText(const std::tm& date) { return std::to_wstring(date.tm_mday); }

}  // namespace

DatesTreeView::DatesTreeView() {
    // Item data is dropped before the window's items go, so no map entry outlives its item.
    m_map.On(WM_DESTROY, [this](winui::Message& m) {
             Clear();
             m.handled = false;  // the tree view cleans up its own part
             return 0;
         })
        .On(WM_KEYDOWN, [this](winui::Message& m) { return OnKeyDown(m); })
        .On(WM_COMMAND, [this](winui::Message& m) { return OnCommand(m); })
        .On(WM_LBUTTONDOWN, [this](winui::Message& m) { return OnLButtonDown(m); })
        .On(WM_RBUTTONDOWN, [this](winui::Message& m) { return OnContextMenu(m); })
        .On(WM_RECHANGE_DATE, [this](winui::Message& m) {
            // The point arrives packed, x in the low word and y in the high word, as OnLButtonDown
            // passes the click's lParam. A nonzero result tells the sender it was handled.
            RechangeDate(reinterpret_cast<HTREEITEM>(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam));
            return 1;
        });
}

// The image list is freed only after the window that draws with it is gone.
DatesTreeView::~DatesTreeView() {
    // The tree's items go with the window; their data with the map.
    Destroy();
    if (m_images) ImageList_Destroy(m_images);
}

HWND DatesTreeView::Create(HWND parent, const RECT& rect) {
    // Records the thread that owns the window. Until then m_ownerThread is 0 and
    // RequireOwnerThread lets any thread through.
    m_ownerThread = GetCurrentThreadId();
    return winui::Window::Create(CalendarClass(), parent, L"",
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TVS_HASLINES |
                                     TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                                 WS_EX_CLIENTEDGE, &rect, kControlId);
}

void DatesTreeView::Init() {
    // Image indexes follow this order: 0 year, 1 to 4 the seasons, 5 day, 7 contact, 8 group.
    m_images = tree_items::MakeImageList({IDI_TREE_YEAR, IDI_TREE_SUMMER, IDI_TREE_WINTER, IDI_TREE_SPRING, IDI_TREE_AUTUMN,
                                             IDI_TREE_DAY, IDI_TREE_AGE_GROUP, IDI_TREE_CONTACT, IDI_TREE_GROUP});
    TreeView_SetImageList(m_window, m_images, TVSIL_NORMAL);
    SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
    const LONG_PTR style = GetWindowLongPtrW(m_window, GWL_STYLE);
    // Adds expand buttons only when the style lacks them; otherwise the style is left alone.
    if (!(style & TVS_HASBUTTONS)) SetWindowLongPtrW(m_window, GWL_STYLE, style | TVS_HASBUTTONS);
}

void DatesTreeView::RequireOwnerThread(const char* what) const {
    // Any mismatch throws std::logic_error naming the caller, before the tree or map is touched.
    if (m_ownerThread && GetCurrentThreadId() != m_ownerThread)
        throw std::logic_error(std::string(what) + " called off the calendar's own thread");
}

bool DatesTreeView::ProcessMessage(winui::Message& message) { return m_map.Dispatch(message); }

// Null for a placeholder child, which has no map entry, and for any handle the map does not know.
const CalendarItem* DatesTreeView::ItemData(HTREEITEM item) const {
    auto it = m_items.find(item);
    return it == m_items.end() ? nullptr : it->second.get();
}

const CalendarItem* DatesTreeView::SelectedItemData() const {
    return ItemData(Tree().Caret());
}

// Every year item is added with the same ids, so the root's list stands for the whole tree. It is
// empty when the tree is.
std::vector<int> DatesTreeView::ShownIds() const {
    const CalendarItem* first = ItemData(TreeView_GetRoot(m_window));
    return first ? first->conversationIds : std::vector<int>{};
}

bool DatesTreeView::ShowsSeveral() const {
    const CalendarItem* first = ItemData(TreeView_GetRoot(m_window));
    return first && first->conversationIds.size() > 1;
}

// The tree keeps a raw pointer to the data as lParam while m_items owns it. If the insert fails,
// the unique_ptr frees the data and nothing enters the map.
HTREEITEM DatesTreeView::AddItem(HTREEITEM parent, const std::wstring& text, int image, int level,
                                 const std::tm& date, std::vector<int> ids, bool withPlaceholder, HTREEITEM after) {
    auto data = std::make_unique<CalendarItem>();
    data->level = level;
    data->date = date;
    data->conversationIds = std::move(ids);
    HTREEITEM item =
        Tree().InsertItem(parent, after, text, image, image, reinterpret_cast<LPARAM>(data.get()));
    if (!item) return nullptr;
    m_items[item] = std::move(data);
    // The placeholder gets no lParam and no map entry; that absence is what ChildrenUnread
    // detects.
    if (withPlaceholder) {
        // An unread level: one empty child without data until it is opened.
        TVINSERTSTRUCTW placeholder{};
        placeholder.hParent = item;
        placeholder.hInsertAfter = TVI_LAST;
        placeholder.item.mask = TVIF_TEXT;
        placeholder.item.pszText = const_cast<wchar_t*>(L"");
        TreeView_InsertItem(m_window, &placeholder);
    }
    return item;
}

HTREEITEM DatesTreeView::AddYearItem(const std::tm& date, const std::vector<int>& ids, HTREEITEM after) {
    // The year is stored as its 1 January start, so later time reads use the period, not the
    // message's moment.
    return AddItem(nullptr, YearText(date), 0, kCalendarYear, PeriodStart(kCalendarYear, date), ids, true, after);
}

HTREEITEM DatesTreeView::AddMonthItem(HTREEITEM parent, const std::vector<int>& ids, const std::tm& date,
                                      HTREEITEM after) {
    return AddItem(parent, MonthText(date), MonthImage(date.tm_mon), kCalendarMonth,
                   PeriodStart(kCalendarMonth, date), ids, true, after);
}

HTREEITEM DatesTreeView::AddDayItem(HTREEITEM parent, const std::vector<int>& ids, const std::tm& date,
                                    HTREEITEM after) {
    // Days get a placeholder only when several conversations are shown; with one, a day is a leaf.
    return AddItem(parent, DayText(date), 0, kCalendarDay, PeriodStart(kCalendarDay, date), ids, ShowsSeveral(),
                   after);
}

// Siblings stay newest first, so the walk passes every child that starts later and stops at the
// first one starting at or before `start`, or at a child without data. With June, April and March
// present, a May start passes June and stops at April, so May goes after June. Before any newer
// child it answers TVI_FIRST.
HTREEITEM DatesTreeView::PlaceOfPeriod(HTREEITEM parent, std::int64_t start) const {
    HTREEITEM after = TVI_FIRST;
    for (HTREEITEM child : tree_items::Children(m_window, parent)) {
        const CalendarItem* data = ItemData(child);
        if (!data || PeriodStartTime(data->level, data->date) <= start) break;
        after = child;
    }
    return after;
}

HTREEITEM DatesTreeView::AddConversationItem(HTREEITEM parent, const std::tm& day, int conversationId, int type,
                                             const std::wstring& name) {
    // Type 1 gets the contact image; every other type gets the group image. The item's date is its
    // day's start, and its ids hold only this conversation.
    return AddItem(parent, name, type == 1 ? kConversationImage : kGroupChatImage, kCalendarConversation,
                   PeriodStart(kCalendarDay, day), {conversationId}, false);
}

// The subtree's handles are collected before the delete, since they cannot be walked afterwards.
// Each one's data is then erased.
void DatesTreeView::DeleteItem(HTREEITEM item) {
    const std::vector<HTREEITEM> gone = tree_items::Subtree(m_window, item);
    TreeView_DeleteItem(m_window, item);
    for (HTREEITEM g : gone) m_items.erase(g);
}

void DatesTreeView::Clear() {
    RequireOwnerThread("DatesTreeView::Clear");
    // The window check lets Clear run before Create or after the window has gone; the map is
    // emptied in any case.
    if (m_window) TreeView_DeleteAllItems(m_window);
    m_items.clear();
    // Bumped even when the tree was already empty.
    ++m_clears;
}

void DatesTreeView::Fill(const std::vector<std::tm>& years, const std::vector<int>& ids) {
    RequireOwnerThread("DatesTreeView::Fill");
    const CalendarItem* first = ItemData(TreeView_GetRoot(m_window));
    // Vector equality depends on order, so {10, 11} followed by {11, 10} rebuilds. An empty tree
    // never matches, and empty `years` leave the tree empty after the Clear.
    if (first && first->conversationIds == ids) return;  // same conversations: keep what the user opened
    Clear();
    for (const std::tm& year : years) AddYearItem(year, ids);
    // Opens the newest year down to its newest day.
    ExpandFirstPath();
}

// The first child having no data marks a placeholder. An item with no children, or with real
// children, answers false.
bool DatesTreeView::ChildrenUnread(HTREEITEM item) const {
    HTREEITEM child = TreeView_GetChild(m_window, item);
    return child && !ItemData(child);
}

// Runs at most once per item: after the placeholder is deleted, the item has real children or
// none, so ChildrenUnread stays false. Conversation items and leaf days return at once. If the
// store returns nothing, the item is left with no children.
void DatesTreeView::BuildChildren(HTREEITEM item) {
    const CalendarItem* data = ItemData(item);
    if (!data || !ChildrenUnread(item)) return;
    TreeView_DeleteItem(m_window, TreeView_GetChild(m_window, item));
    const std::vector<int> ids = ShownIds();
    const CalendarItem current = *data;  // adding items may not move it, but keep the reads plain
    switch (current.level) {
    case kCalendarYear: {
        std::vector<std::tm> months;
        SelectMessageMonths(current.date, ids, months);
        for (const std::tm& month : months) AddMonthItem(item, ids, month);
        break;
    }
    case kCalendarMonth: {
        std::vector<std::tm> days;
        SelectMessageDays(current.date, ids, days);
        for (const std::tm& day : days) AddDayItem(item, ids, day);
        break;
    }
    case kCalendarDay: {
        ConversationMap conversations;
        // The conversations of a day are selected from the day's local midnight.
        SelectConversationsOfDay(ids, PeriodStartTime(kCalendarDay, current.date), conversations);
        for (const auto& [id, typeAndName] : conversations)
            AddConversationItem(item, current.date, id, typeAndName.first, typeAndName.second);
        break;
    }
    default:
        break;
    }
}

// Each pass builds the item's children before taking the first of them. The walk therefore follows
// the newest child at each level and ends at a leaf.
void DatesTreeView::ExpandFirstPath() {
    RequireOwnerThread("DatesTreeView::ExpandFirstPath");
    for (HTREEITEM item = TreeView_GetRoot(m_window); item; item = TreeView_GetChild(m_window, item)) {
        BuildChildren(item);
        TreeView_Expand(m_window, item, TVE_EXPAND);
    }
    InvalidateRect(m_window, nullptr, TRUE);
    UpdateWindow(m_window);
}

// Answers 0 when the item is unknown or the tree is empty. Conversation items ask for their own
// id; other levels ask for all shown ids. The test's click on 2 July gets that day's 00:30
// message.
std::int64_t DatesTreeView::GetItemTime(HTREEITEM item) const {
    const CalendarItem* data = ItemData(item);
    if (!data || !ItemData(TreeView_GetRoot(m_window))) return 0;
    const std::int64_t start = PeriodStartTime(data->level, data->date);
    const std::vector<int> ids = data->level == kCalendarConversation ? data->conversationIds : ShownIds();
    return SelectFirstMessageTimeSince(ids, start);
}

void DatesTreeView::Publish(HTREEITEM item) {
    const std::int64_t time = GetItemTime(item);
    const std::vector<int> ids = ShownIds();
    // While set, OnSelectItem ignores calls, so the subscribers' answer to this publish cannot
    // move the tree's selection.
    m_publishing = true;
    PublishSelectConversations(ids, time);
    m_publishing = false;
}

// Only rows on screen have a rectangle, so rows scrolled away are skipped. With FALSE the
// rectangle covers the whole row. Both y bounds are inclusive, so a y on the border between rows
// hits the upper row.
HTREEITEM DatesTreeView::RechangeDate(HTREEITEM previous, int x, int y) {
    for (HTREEITEM item = TreeView_GetRoot(m_window); item; item = TreeView_GetNextVisible(m_window, item)) {
        RECT line{};
        if (!TreeView_GetItemRect(m_window, item, &line, FALSE)) continue;
        if (y < line.top || y > line.bottom) continue;
        BuildChildren(item);
        // A click on the item already selected builds its children but publishes nothing.
        if (item == previous || x < line.left || x > line.right) return item;
        Publish(item);
        return item;
    }
    return nullptr;
}

// Returns the first child with equal text, or null. A placeholder's empty text never matches a
// date.
HTREEITEM DatesTreeView::FindChildByText(HTREEITEM parent, const std::wstring& text) const {
    for (HTREEITEM child : tree_items::Children(m_window, parent))
        if (Tree().ItemText(child) == text) return child;
    return nullptr;
}

// Walks year, month and day by their texts. A day below a month that was never read is not found,
// since only the placeholder is there.
HTREEITEM DatesTreeView::FindDateItem(std::int64_t time) const {
    std::tm local{};
    if (!ToLocalTime(time, local)) return nullptr;
    HTREEITEM year = FindChildByText(nullptr, YearText(local));
    HTREEITEM month = year ? FindChildByText(year, MonthText(local)) : nullptr;
    return month ? FindChildByText(month, DayText(local)) : nullptr;
}

void DatesTreeView::OnSelectItem(int messageId) {
    if (m_publishing) return;
    // A message whose day is not built selects nothing; the test shows the same call succeeds once
    // the month is read.
    HTREEITEM day = FindDateItem(SelectMessageTimestamp(messageId));
    if (day) TreeView_SelectItem(m_window, day);
}

// Returns the existing item of that period or a new one, or null. `level` takes the CalendarLevel
// values, and every level below a year needs a parent.
DatesTreeView::Item DatesTreeView::AddDate(std::int64_t time, int conversationId, const std::vector<int>& ids,
                                           Item parentItem, int level) {
    RequireOwnerThread("DatesTreeView::AddDate");
    HTREEITEM parent = static_cast<HTREEITEM>(parentItem);
    // Below a parent whose children were never read the store supplies them
    // when they are; adding one now would show it twice then.
    if (parent && ChildrenUnread(parent)) return nullptr;
    std::tm local{};
    if (!ToLocalTime(time, local)) return nullptr;
    switch (level) {
    // A new period takes its place among the newest-first siblings, as a
    // fill would have put it (today's date above yesterday's).
    case kCalendarYear:
        if (HTREEITEM found = FindChildByText(nullptr, YearText(local))) return found;
        return AddYearItem(local, ids, PlaceOfPeriod(nullptr, PeriodStartTime(kCalendarYear, local)));
    case kCalendarMonth:
        if (!parent) return nullptr;
        if (HTREEITEM found = FindChildByText(parent, MonthText(local))) return found;
        return AddMonthItem(parent, ids, local, PlaceOfPeriod(parent, PeriodStartTime(kCalendarMonth, local)));
    case kCalendarDay:
        if (!parent) return nullptr;
        if (HTREEITEM found = FindChildByText(parent, DayText(local))) return found;
        return AddDayItem(parent, ids, local, PlaceOfPeriod(parent, PeriodStartTime(kCalendarDay, local)));
    case kCalendarConversation: {
        if (!parent) return nullptr;
        // By id: two conversations may share a display name.
        for (HTREEITEM child : tree_items::Children(m_window, parent)) {
            const CalendarItem* data = ItemData(child);
            // Matches a list holding exactly this one id; a day item listing several ids does not
            // match.
            if (data && data->conversationIds == std::vector<int>{conversationId}) return child;
        }
        ConversationMap conversation;
        // Asks the store for this one conversation on that day to get its type and name. If the
        // store has no such message, nothing is added.
        SelectConversationsOfDay({conversationId}, PeriodStartTime(kCalendarDay, local), conversation);
        auto found = conversation.find(conversationId);
        if (found == conversation.end()) return nullptr;
        return AddConversationItem(parent, local, conversationId, found->second.first, found->second.second);
    }
    default:
        return nullptr;
    }
}

// Siblings and parent are read before the delete, since the handle is gone afterwards. The walk
// climbs only while the deleted item was an only child below a parent. When the last month of a
// year goes, the year goes too.
void DatesTreeView::RemoveItem(HTREEITEM item) {
    while (item) {
        HTREEITEM next = TreeView_GetNextSibling(m_window, item);
        HTREEITEM previous = TreeView_GetPrevSibling(m_window, item);
        HTREEITEM parent = TreeView_GetParent(m_window, item);
        DeleteItem(item);
        if (next || previous || !parent) return;
        item = parent;
    }
}

bool DatesTreeView::IsVisible() const { return IsWindowVisible(m_window) != FALSE; }

void DatesTreeView::SetFocus() { ::SetFocus(m_window); }

// Enter and Space publish even when nothing changed. Arrow keys run the tree's own handling first,
// so the caret has already moved when it is compared. Other keys go to the default handler.
LRESULT DatesTreeView::OnKeyDown(winui::Message& message) {
    HTREEITEM before = Tree().Caret();
    switch (message.wParam) {
    case VK_RETURN:
    case VK_SPACE:
        // Shows the selected period again, even when it is the shown one.
        if (before) {
            BuildChildren(before);
            Publish(before);
        }
        return 0;
    case VK_UP:
    case VK_DOWN: {
        // The tree moves the selection; the new period is shown.
        const LRESULT result = CallDefault(message.message, message.wParam, message.lParam);
        HTREEITEM after = Tree().Caret();
        if (after && after != before) {
            BuildChildren(after);
            Publish(after);
        }
        return result;
    }
    default:
        message.handled = false;
        return 0;
    }
}

// The caret is read before the default handler selects the clicked row, so `before` is the earlier
// selection. SendMessageW waits for the notify window, which in the test calls RechangeDate, so
// the publish happens before the selection moves.
LRESULT DatesTreeView::OnLButtonDown(winui::Message& message) {
    HTREEITEM before = Tree().Caret();
    if (m_notify) {
        SendMessageW(m_notify, WM_RECHANGE_DATE, reinterpret_cast<WPARAM>(before), message.lParam);
    } else {
        RechangeDate(before, GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam));
    }
    message.handled = false;  // the tree selects the clicked item as usual
    return 0;
}

LRESULT DatesTreeView::OnContextMenu(winui::Message&) {
    // Without a selection no menu shows.
    if (!Tree().Caret()) return 0;
    ShowTreeMenu(m_window, kMenuId, TPM_LEFTBUTTON);
    return 0;
}

// Recurses into the children right after building them, so the whole subtree below `first` is read
// from the store and opened.
void DatesTreeView::ExpandAll(HTREEITEM first) {
    for (HTREEITEM item = first; item; item = TreeView_GetNextSibling(m_window, item)) {
        BuildChildren(item);
        TreeView_Expand(m_window, item, TVE_EXPAND);
        ExpandAll(TreeView_GetChild(m_window, item));
    }
}

LRESULT DatesTreeView::OnCommand(winui::Message& message) {
    switch (message.CommandId()) {
    case kClearHistory:
        // The command's wParam and lParam are passed on unchanged.
        if (m_clearHistory) SendMessageW(m_clearHistory, WM_CLEAR_PERIOD_HISTORY, message.wParam, message.lParam);
        return 0;
    case kExpandAll: {
        HTREEITEM selected = Tree().Caret();
        if (!selected) return 0;
        BuildChildren(selected);
        TreeView_Expand(m_window, selected, TVE_EXPAND);
        // The selected item is built and opened first; then every level below it is.
        ExpandAll(TreeView_GetChild(m_window, selected));
        return 0;
    }
    case kExportCsv:
        // Only tells the notify window; the export itself is not done here.
        if (m_notify) SendMessageW(m_notify, WM_EXPORT_PERIOD, 0, 0);
        return 0;
    default:
        message.handled = false;
        return 0;
    }
}

/*
 * Builds and runs the history window's left pane. Creation fills the name cache if it is empty,
 * creates the three panels and puts one tree in each. A users selection becomes (group, user)
 * pairs, and the window is asked to reload only when those pairs change. The pane routes "Clear
 * history" for a contact or a calendar period through the commander, and after a delete it updates
 * the trees. The panels' shares, collapsed bits and open groups are read from and written to the
 * settings file.
 */
#include "CNestedWindow.h"

#include <optional>

#include "CalendarPeriod.h"
#include "ChatDeletion.h"
#include "Commander.h"
#include "ConversationStatements.h"
#include "LeftPaneSettings.h"
#include "Reflection.h"
#include "SkypeInfo.h"
#include "Trace.h"
#include "TreeViewControl.h"
#include "WindowMessages.h"

using namespace wm;

namespace {

constexpr wchar_t kClearPeriodQuestion[] =
    L"All messages from selected time period will be deleted from Kelvarin database.";
constexpr wchar_t kClearUsersQuestion[] =
    L"All messages from selected Contacs/Groups will be deleted from Kelvarin database.";

// Only the class name is set; every other trait keeps its default.
winui::WindowClassTraits NestedClass() {
    winui::WindowClassTraits traits;
    traits.name = L"KelvarinNestedWindow";
    return traits;
}

}  // namespace

// Subscription order is the order of publication, so a picked bookmark reaches the users tree
// before the calendar.
CNestedWindow::CNestedWindow() {
    // A picked bookmark selects its conversation and its day.
    m_bookmarksTree.Subscribe(&m_usersTree);
    m_bookmarksTree.Subscribe(&m_calendarTree);
}

// The subscriptions are dropped before Destroy, while both trees are still members of this object.
CNestedWindow::~CNestedWindow() {
    m_bookmarksTree.Unsubscribe(&m_usersTree);
    m_bookmarksTree.Unsubscribe(&m_calendarTree);
    Destroy();
}

HWND CNestedWindow::Create(HWND parent, const RECT& rect, Commander* commander, SkypeInfo* names,
                           AllowHistoryFlags* flags) {
    m_commander = commander;
    m_names = names;
    m_flags = flags;
    return winui::Window::Create(NestedClass(), parent, L"NestedWindow",
                                 WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, &rect);
}

void CNestedWindow::OnCreate() {
    // The names are loaded only when the cache holds neither display names nor conversations. A
    // failure is traced and swallowed, so the panels and trees are still built from whatever the
    // cache holds.
    if (m_names && m_names->DisplayNames().empty() && m_names->ConversationCount() == 0) {
        // The pane shows what it has when the account cannot answer.
        try {
            m_names->ClearDisplayNames();
            m_names->LoadNames();
        } catch (...) {
            TracePoint("CNestedWindow::OnCreate", __LINE__);
        }
    }
    // Each tree is created inside its panel's handle, so the panels must exist before any tree.
    CreatePanels();
    // This is only a starting rectangle; InitLayout at the end lays the panels and their trees
    // out.
    RECT rect{0, 0, 10, 10};

    m_bookmarksTree.Create(m_bookmarks.Handle(), rect);
    m_bookmarksTree.LoadBookmarks();
    m_bookmarks.SetCaption(L"Bookmarks");
    m_bookmarks.SetContent(m_bookmarksTree.Handle());

    m_calendarTree.Create(m_calendar.Handle(), rect);
    m_calendarTree.Init();
    m_calendarTree.SetNotifyWindow(m_window);
    m_calendarTree.SetClearHistoryWindow(m_window);
    m_calendar.SetCaption(L"Calendar");
    m_calendar.SetContent(m_calendarTree.Handle());

    m_usersTree.Create(m_users.Handle(), rect);
    m_usersTree.Init(m_names, m_flags);
    m_usersTree.SetNotifyWindow(m_window);
    // The users tree is filled only after Init has given it the names and flags it reads.
    FillUserList();
    m_users.SetCaption(L"Users");
    m_users.SetContent(m_usersTree.Handle());

    InitLayout();
}

void CNestedWindow::FillUserList() { m_usersTree.Fill(); }

void CNestedWindow::Load(IIniFile& settings) {
    const LeftPaneState state = LoadLeftPaneState(settings);
    m_users.SetShare(state.shares.users);
    m_calendar.SetShare(state.shares.calendar);
    m_bookmarks.SetShare(state.shares.bookmarks);
    // The shares are set before InitLayout so that the layout uses them. The collapsed bits and
    // open groups are applied to the panels it has laid out.
    InitLayout();
    m_users.ApplyState(state.collapsedMask, panel_layout::kUsers);
    m_calendar.ApplyState(state.collapsedMask, panel_layout::kCalendar);
    m_bookmarks.ApplyState(state.collapsedMask, panel_layout::kBookmarks);
    m_usersTree.SetExpandedGroups(LoadExpandedGroups(settings));
    m_usersTree.RestoreExpanded();
}

void CNestedWindow::Save(IIniFile& settings) {
    LeftPaneState state;
    // Each panel's fraction is refreshed first, so the shares saved are the current sizes and not
    // the ones last loaded.
    for (CollapsibleCtrl* panel : {&m_users, &m_calendar, &m_bookmarks}) panel->UpdateFraction();
    state.shares = CurrentShares();
    state.collapsedMask = CurrentMask();
    SaveLeftPaneState(settings, state);
    SaveExpandedGroups(settings, m_usersTree.OpenGroups());
}

void CNestedWindow::AskWindowToReload() {
    HWND top = GetAncestor(m_window, GA_ROOT);
    // SendMessageW is synchronous, so the window's reload has run by the time this returns.
    if (top) SendMessageW(top, WM_UPDATE_HISTORY, 0, 0);
}

void CNestedWindow::OnUsersSelected() {
    // The previous pairs are kept so that a reselection giving the same pairs, such as clicking
    // the same contact twice, sends no reload.
    const std::vector<UserPair> before = m_selected;
    m_selected.clear();
    const winui::TreeViewControl users(m_usersTree.Handle());
    for (HTREEITEM item : m_usersTree.SelectedItems()) {
        // Reaching the root "Recent Users" group ends the scan: items after it are not read, and
        // picking that group alone yields no pairs.
        if (m_usersTree.ItemText(item) == kRecentUsersGroup && !users.Parent(item)) break;
        const UserItem* data = m_usersTree.ItemData(item);
        if (!data) continue;
        // A group item contributes all of its leaves as pairs instead of one pair of its own.
        if (data->kind == kUserGroup) {
            m_usersTree.CollectLeaves(item, m_selected);
            continue;
        }
        const std::wstring parentText = m_usersTree.ItemText(users.Parent(item));
        // The pair is (parent text, stored name), falling back to the item text when there is no
        // stored name. For example, "Bob O'Brien" under "Friends" becomes {Friends, bob}.
        m_selected.emplace_back(parentText, data->name.empty() ? m_usersTree.ItemText(item) : data->name);
    }
    if (m_selected != before) AskWindowToReload();
}

void CNestedWindow::SelectUsers(const std::vector<std::wstring>& keys) {
    TracePoint("CNestedWindow::SelectUsers", __LINE__);
    m_usersTree.ClearSelection();
    // Several keys select something only when they make up one whole group, and then they select
    // that group. Otherwise the selection stays empty, and an empty selection is still published
    // below.
    if (keys.size() > 1) {
        if (m_usersTree.IsWholeGroup(keys)) m_usersTree.SelectGroupByKey(keys.front());
    } else if (keys.size() == 1) {
        m_usersTree.SelectUserByKey(keys.front());
    }
    OnUsersSelected();
}

void CNestedWindow::RestoreUsers(const std::vector<std::wstring>& keys) {
    m_usersTree.ClearSelection();
    // Unlike SelectUsers, keys that do not form a whole group are each selected one by one; a key
    // whose item is gone simply selects nothing.
    if (keys.size() > 1 && m_usersTree.IsWholeGroup(keys)) {
        m_usersTree.SelectGroupByKey(keys.front());
    } else {
        for (const std::wstring& key : keys) m_usersTree.SelectUserByKey(key);
    }
    OnUsersSelected();
}

void CNestedWindow::SelectDefaultUsers() {
    m_usersTree.ClearSelection();
    m_usersTree.SelectRecentUsers();
    OnUsersSelected();
}

void CNestedWindow::ShowAllConversationsLayout() {
    m_usersTree.AddCollapsedGroup(kRecentUsersGroup);
    m_usersTree.ExpandFirstPath();
}

void CNestedWindow::ReloadUserList() {
    // m_selected is not cleared by the rebuild. OnUsersSelected therefore compares the restored
    // pairs with the old ones and sends no reload when they match.
    const std::vector<UserPair> kept = m_selected;
    m_usersTree.Clear();
    FillUserList();
    std::vector<std::wstring> keys;
    // The keys take the form "group:user". For example, {Older than 1 month, alice} becomes "Older
    // than 1 month:alice".
    for (const UserPair& pair : kept) keys.push_back(pair.first + L":" + pair.second);
    // With no previous pairs, nothing is restored and nothing is published.
    if (!keys.empty()) RestoreUsers(keys);
    m_usersTree.RestoreExpanded();
    m_usersTree.RestoreScrollPositions();
}

void CNestedWindow::RefreshContacts(const std::map<std::wstring, bool>& changes) {
    for (const auto& [name, allowed] : changes) {
        (void)allowed;
        m_usersTree.RefreshUser(name);
    }
}

std::vector<std::wstring> CNestedWindow::OnNewMessage(const std::wstring& identity, std::int64_t time) {
    // An empty list comes back when the identity could not be moved into the recent group.
    if (!m_usersTree.MoveToRecent(identity, time)) return {};
    return m_usersTree.CollectChildNames();
}

std::vector<int> CNestedWindow::BookmarkIdsOfItem(LPARAM item) {
    std::vector<int> ids;
    // The LPARAM carries the bookmark tree's item handle.
    m_bookmarksTree.GetBookmarkId(reinterpret_cast<HTREEITEM>(item), ids);
    return ids;
}

void CNestedWindow::OnExportPeriod() {
    const CalendarItem* data = m_calendarTree.SelectedItemData();
    if (!data || !m_exportPeriod) return;
    // A conversation item exports as its day kind. The bounds still come from the item's own level
    // and date, and the ids are that item's own conversations only.
    const int kind = data->level == kCalendarConversation ? kCalendarDay : data->level;
    m_exportPeriod(PeriodStartTime(data->level, data->date), PeriodEndTime(data->level, data->date),
                   data->conversationIds, kind);
}

void CNestedWindow::OnClearPeriodHistory() {
    // The caret item is used, not a selected item's data; its handle is checked again after the
    // delete.
    HTREEITEM item = winui::TreeViewControl(m_calendarTree.Handle()).Caret();
    const CalendarItem* data = m_calendarTree.ItemData(item);
    if (!data || !m_commander) return;
    const CalendarItem period = *data;  // the deletion may rebuild the tree
    const DeletionPeriod range{PeriodStartTime(period.level, period.date), PeriodEndTime(period.level, period.date)};
    // The refill counter is read before the delete. A changed count afterwards means the tree was
    // emptied and refilled during DeleteChats.
    const unsigned clears = m_calendarTree.Clears();
    if (!m_commander->DeleteChats(period.conversationIds, range, kClearPeriodQuestion)) return;
    // The window's reload after a delete refills the calendar from the
    // store, which leaves the period out already; a new item may then have
    // the period's old handle. Only a tree that was not refilled still
    // shows the period, through that handle (its emptied ancestors go too).
    if (m_calendarTree.Clears() == clears && m_calendarTree.ItemData(item)) m_calendarTree.RemoveItem(item);
}

void CNestedWindow::OnClearUserHistory() {
    // Only the first selected item is cleared. Group items are refused, and so is any call without
    // a commander.
    const UserItem* data = m_usersTree.ItemData(m_usersTree.FirstSelectedItem());
    if (!data || data->kind == kUserGroup || !m_commander) return;
    IdList ids;
    SelectConversationIdsByNames({data->name}, ids);
    // No period is given, so the contact's conversations are deleted across all times.
    if (!m_commander->DeleteChats(ids, std::nullopt, kClearUsersQuestion)) return;
    // The users tree is rebuilt first, so the reload the window runs afterwards sees the updated
    // contacts.
    ReloadUserList();
    AskWindowToReload();
}

bool CNestedWindow::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case WM_CREATE:
        OnCreate();
        message.result = 0;
        return true;
    case WM_CLEAR_USER_HISTORY:
        OnClearUserHistory();
        return true;
    case WM_CLEAR_PERIOD_HISTORY:
        OnClearPeriodHistory();
        return true;
    case WM_RECHANGE_DATE:
        TracePoint("CNestedWindow::OnRechangeDate", __LINE__);
        // wParam carries the calendar item; the two halves of lParam carry the two numbers
        // RechangeDate takes.
        m_calendarTree.RechangeDate(reinterpret_cast<HTREEITEM>(message.wParam), LOWORD(message.lParam),
                                    HIWORD(message.lParam));
        message.result = 1;
        return true;
    case WM_USERS_SELECTED:
        OnUsersSelected();
        return true;
    case WM_EXPORT_PERIOD:
        OnExportPeriod();
        return true;
    default:
        // Anything else goes to the panel's own handling first, and only then is reflected to the
        // child control that sent it.
        if (CollapsiblePanel::ProcessMessage(message)) return true;
        return winui::ReflectToControl(message);
    }
}

/*
 * The history window frame: it builds the tool bars in a rebar, the status bar with its loading
 * progress bar, two splitters, the message grid, the find and filter panes and a left pane, then
 * routes commands and custom window messages to them and to an optional HistoryCache. WM_CREATE
 * runs OnCreate, which sets the font, accelerators and icon and hooks the thread's message loop;
 * InitHistoryWindow must run after it to build the children and restore saved settings. The cache
 * is attached only once m_initialised is set, whether SetCache came before or after. m_users holds
 * the identities whose messages load, and LoadMessages passes it to the grid and the cache.
 * WM_DESTROY saves settings and detaches, and the destructor repeats the detach in case the window
 * was never destroyed.
 */
#include "HistoryWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "AboutDialog.h"
#include "AllowHistoryFlags.h"
#include "ConversationStatements.h"
#include "CsvExporter.h"
#include "DeleteChatsFlow.h"
#include "HistoryCache.h"
#include "HistoryTransaction.h"
#include "HistoryWindowParams.h"
#include "IniFile.h"
#include "MessageLookups.h"
#include "MirrorPause.h"
#include "Monitors.h"
#include "ModulePath.h"
#include "OnScopeExit.h"
#include "ProductLinks.h"
#include "Reflection.h"
#include "RemoveMessageDialog.h"
#include "Resources.h"
#include "SkypeInfo.h"
#include "Stopwatch.h"
#include "Trace.h"
#include "ViewerResources.h"
#include "ViewerWindowResources.h"
#include "WindowMessages.h"

namespace {

constexpr UINT kTitle = 128;        // the product name, and the frame's resource id
constexpr UINT kWindowIcon = 152;
// Height in pixels of the lower splitter pane: it is the horizontal splitter's minimum pane and
// fixes the splitter 25 px above the client bottom.
constexpr int kBottomPaneHeight = 25;
// WS_CLIPSIBLINGS and WS_CLIPCHILDREN keep overlapping splitters and panes from painting over each
// other.
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// Built once, on the first call, as a function-local static. The order here is the buttons' order
// on the bar, and each text is shown only as a tooltip.
const std::vector<ToolBarButton>& LeftButtons() {
    static const std::vector<ToolBarButton> buttons = {
        {IDI_NAVIGATION, ID_LEFT_PANE, L"Navigation(Ctrl+N)"},
        {IDI_FILTER, ID_FILTER_PANE, L"Filter(Ctrl+F)"},
        {IDI_SEARCH, ID_SEARCH_PANE, L"Search(Ctrl+S)"},
    };
    return buttons;
}

const std::vector<ToolBarButton>& RightButtons() {
    static const std::vector<ToolBarButton> buttons = {
        {IDI_OPTIONS, ID_OPTIONS, L"Options(Ctrl+O)"},
        {IDI_HELP, ID_HELP, L"Help(F1)"},
        {IDI_ABOUT, ID_ABOUT, L"About(Alt+?)"},
    };
    return buttons;
}

// Unchecks a command however the work between ends.
class CheckedWhileRunning {
public:
    // Checks the command and repaints the tool bars at once, so the button shows as pressed while
    // a modal dialog runs.
    CheckedWhileRunning(winui::UpdateUi& ui, UINT command) : m_ui(ui), m_command(command) {
        m_ui.SetCheck(m_command, true);
        m_ui.UpdateToolBars();
    }
    // Runs on every way out of the scope, early returns and exceptions included, so the button is
    // always released.
    ~CheckedWhileRunning() {
        m_ui.SetCheck(m_command, false);
        m_ui.UpdateToolBars();
    }
    // A copy would uncheck the command a second time when it is destroyed.
    CheckedWhileRunning(const CheckedWhileRunning&) = delete;
    CheckedWhileRunning& operator=(const CheckedWhileRunning&) = delete;

private:
    winui::UpdateUi& m_ui;
    UINT m_command;
};

}  // namespace

// A null leftPane makes the window use its own m_ownLeftPane. Each of the seven tool-bar commands
// is registered with m_ui, so UpdateToolBars can keep its check state in step. The left pane
// starts checked because it is shown by default.
CHistoryWindow::CHistoryWindow(const HistoryWindowStart& start, ILeftPane* leftPane, SettingsOpener settings)
    : m_services(start.services),
      m_names(start.names),
      m_flags(start.flags),
      m_ownIdentity(start.ownIdentity),
      m_settings(std::move(settings)),
      m_leftPane(leftPane ? leftPane : &m_ownLeftPane) {
    for (UINT id : {ID_LEFT_PANE, ID_BOOKMARK_PANE, ID_FILTER_PANE, ID_SEARCH_PANE, ID_OPTIONS, ID_HELP, ID_ABOUT})
        m_ui.Add(id, winui::UpdateUi::TOOL_BAR);
    m_ui.SetCheck(ID_LEFT_PANE, true);
}

// Destroy runs first, while every member still lives, because OnDestroy uses the grid, the left
// pane and the cache. Exceptions are traced and swallowed, since a destructor must not throw.
CHistoryWindow::~CHistoryWindow() {
    try {
        // While the members live: WM_DESTROY saves and detaches.
        if (m_window) Destroy();
        // Only a loop that belongs to this thread is unhooked. It is the loop OnCreate hooked,
        // when destruction happens on the same thread.
        if (m_loop && winui::MessageLoop::ForCurrentThread() == m_loop) {
            m_loop->RemoveFilter(this);
            m_loop->RemoveIdleHandler(this);
        }
        // DetachCache does nothing when OnDestroy has already detached, because m_attached is then
        // false.
        DetachCache();
        Subscribe(false);
    } catch (...) {
        TracePoint("Error in CHistoryWindow::~CHistoryWindow", __LINE__);
    }
}

// An injected opener wins; otherwise the application's ini file is opened. Each call returns a new
// object, which callers keep only while they read or write.
std::unique_ptr<IIniFile> CHistoryWindow::OpenSettings() const {
    if (m_settings) return m_settings();
    return std::make_unique<IniFile>(IniFile::ApplicationSettings, L"");
}

HWND CHistoryWindow::CreateHistoryWindow(const RECT* rect) {
    winui::WindowClassTraits traits;
    traits.name = L"KelvarinHistoryWindow";
    traits.style = 0;
    // COLOR_WINDOW + 1 is the Win32 way of naming a system-colour brush in a class background.
    traits.background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    return CreateFrame(traits, kTitle, ThisModule(), rect);
}

// --- creation ----------------------------------------------------------------

void CHistoryWindow::OnCreate() {
    KV_TRACE_POINT("CHistoryWindow::OnCreate");
    SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    m_accelerators = winui::LoadAcceleratorResource(ThisModule(), IDR_HISTORY_ACCELERATORS);
    m_filterText.clear();
    // Registers the rebar, tool bar, status bar and progress classes; CreateBars and
    // CreateStatusBar need them.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_COOL_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    // The big icon is sized to the system icon metrics. WM_SETICON is sent only when the icon
    // loaded.
    m_bigIcon = winui::LoadIconResource(ThisModule(), kWindowIcon, GetSystemMetrics(SM_CXICON),
                                        GetSystemMetrics(SM_CYICON));
    if (m_bigIcon) SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon.Get()));
    // Hooking the loop lets PreTranslateMessage see accelerators and Tab keys, and lets OnIdle
    // refresh the tool-bar check states.
    m_loop = winui::MessageLoop::ForCurrentThread();
    if (m_loop) {
        m_loop->AddFilter(this);
        m_loop->AddIdleHandler(this);
    }
}

// The order of steps matters. The styles load before CreateGrid hands the grid &m_styles. The
// panes parented to m_horizontal need CreateSplitters to have run. The left pane fills the
// vertical splitter's first slot. Saved sizes apply only after the layout exists.
void CHistoryWindow::InitHistoryWindow() {
    KV_TRACE_POINT("CHistoryWindow::InitHistoryWindow");
    RECT client{};
    GetClientRect(m_window, &client);
    CreateBars(client);
    m_styles.Load(*OpenSettings());
    CreateStatusBar();
    CreateSplitters(client);
    CreateGrid();

    m_paneContainer.Create(m_horizontal.Handle(), L"GridPane ", kChildStyle);
    m_findPane.Create(m_horizontal.Handle());
    m_filterPane.Create(m_horizontal.Handle());
    m_focus.Register(&m_findPane);
    m_focus.Register(&m_filterPane);

    CreateLeftPane(client);

    // Pane 0 of the horizontal splitter is the grid. Pane 1 is set by ToggleBottomPane, and until
    // then only the grid shows.
    m_horizontal.SetPane(0, m_grid.Handle());
    m_horizontal.UpdateLayout();
    m_vertical.SetPanes(m_leftPane->Handle(), m_horizontal.Handle());
    m_vertical.UpdateLayout();
    m_horizontal.SetPanesShown(winui::SplitPanes::FirstOnly);
    SetClient(m_vertical.Handle());

    // The current rect is the default that LoadHistoryWindowParams fits against the monitor work
    // areas or replaces with the saved one.
    GetWindowRect(m_window, &m_storedRect);
    // The lambda keeps the settings file open only while the parameters are read.
    const int bottomPane = [this] {
        std::unique_ptr<IIniFile> settings = OpenSettings();
        const HistoryWindowParams params = LoadHistoryWindowParams(*settings, m_storedRect, winui::MonitorWorkAreas());
        m_vertSplitterPos = params.vertSplitterPos;
        m_horizBookmarkSplitterPos = params.horizBookmarkSplitterPos;
        m_storedRect = params.rect;
        return params.bottomPane;
    }();
    UpdateLayout();

    // Moves and sizes the window to the stored rect while hiding it, so the layout settles before
    // it is shown.
    SetWindowPos(m_window, nullptr, m_storedRect.left, m_storedRect.top, m_storedRect.right - m_storedRect.left,
                 m_storedRect.bottom - m_storedRect.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    // The vertical splitter position applies only once the window has its final width.
    m_vertical.SetPosition(m_vertSplitterPos, true);
    // The left pane places its panels' bars by its height, so it loads its
    // shares once the window has its size.
    m_leftPane->Load(*OpenSettings());
    // The saved value is an int. Values other than Search and Filter leave the lower pane hidden,
    // as set a few lines above.
    if (bottomPane == static_cast<int>(BottomPane::Search))
        ToggleBottomPane(BottomPane::Search);
    else if (bottomPane == static_cast<int>(BottomPane::Filter))
        ToggleBottomPane(BottomPane::Filter);

    // Set before attaching so that a later SetCache attaches at once; SaveSettings also refuses to
    // run until this flag is set.
    m_initialised = true;
    if (m_cache) {
        Subscribe(true);
        AttachCache();
    }
    m_grid.ResetView();
    m_leftPane->SelectFirstSelected();
}

void CHistoryWindow::CreateBars(const RECT& client) {
    HINSTANCE module = ThisModule();
    CreateHistoryToolBar(m_toolBar, m_window, module, LeftButtons(), m_images);
    CreateHistoryToolBar(m_toolBarR, m_window, module, RightButtons(), m_imagesR);
    m_focus.Register(&m_toolBar);
    m_focus.Register(&m_toolBarR);

    m_reBar.Create(REBARCLASSNAMEW, m_window,
                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_VARHEIGHT | RBS_AUTOSIZE |
                       CCS_NODIVIDER,
                   0, nullptr, 0xE800);
    SetTopBars(m_reBar.Handle());
    // HIWORD of TB_GETBUTTONSIZE is the button height, and both bands use the left bar's height.
    const int height = HIWORD(m_toolBar.Send(TB_GETBUTTONSIZE));
    m_reBar.AddBand(m_toolBar.Handle(), RBBS_BREAK | RBBS_CHILDEDGE, ButtonsRight(m_toolBarR) + 15, height);
    // The chevron offers the buttons that TBSTYLE_EX_HIDECLIPPEDBUTTONS hides when the band is too
    // narrow to show them whole.
    m_reBar.AddBand(m_toolBarR.Handle(), RBBS_CHILDEDGE | RBBS_USECHEVRON, ButtonsRight(m_toolBarR), height);
    // Removes the grippers from every band, so the bands cannot be dragged.
    for (int band = 0; band < m_reBar.BandCount(); ++band)
        m_reBar.SetBandStyle(band, (m_reBar.BandStyle(band) & ~RBBS_GRIPPERALWAYS) | RBBS_NOGRIPPER);
    for (KvrToolBar* bar : {static_cast<KvrToolBar*>(&m_toolBar), static_cast<KvrToolBar*>(&m_toolBarR)}) {
        bar->SetExtendedStyle(bar->ExtendedStyle() | TBSTYLE_EX_HIDECLIPPEDBUTTONS);
        // The bands live in the rebar; their buttons still command the frame.
        bar->Send(TB_SETPARENT, reinterpret_cast<WPARAM>(m_window));
    }
    m_reBar.ShowBand(0, false);
    m_reBar.ShowBand(0, true);
    // m_ui learns both bar handles so that its check states reach the buttons;
    // UpdateToolBars(true) pushes them at once.
    m_ui.AddToolBar(m_toolBar.Handle());
    m_ui.AddToolBar(m_toolBarR.Handle());
    m_ui.SetCheck(ID_LEFT_PANE, true);
    m_ui.UpdateToolBars(true);
    // The rebar is sized to the client area and then sent WM_SIZE so that it lays out its bands at
    // that size.
    SetWindowPos(m_reBar.Handle(), nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(m_reBar.Handle(), WM_SIZE, 0, 0);
}

// When creation fails, the status bar has no handle: UpdateStatusText then skips it, and no
// progress bar is made.
void CHistoryWindow::CreateStatusBar() {
    if (!m_statusBar.CreateBar(m_window)) return;
    SetStatusBar(m_statusBar.Handle());
    // Sent to this window, this runs UpdateStatusText, so the row count appears in part 0 straight
    // away.
    SendMessageW(m_window, wm::WM_ROWS_CHANGED, 0, 0);
    m_progress.CreateIn(m_statusBar.Handle());
}

// The vertical splitter holds the left pane and the horizontal splitter; the horizontal one holds
// the grid above the bottom pane.
void CHistoryWindow::CreateSplitters(const RECT& client) {
    m_vertical.Create(m_window, nullptr, kChildStyle);
    m_vertical.SetMinPane(kSplitterMinimumPane);
    m_vertical.SetFullDrag(false);
    m_horizontal.Create(m_vertical.Handle(), &client, kChildStyle);
    // The user cannot drag it, and the bottom pane keeps its fixed height. For example, a 600 px
    // client puts the split at 575.
    m_horizontal.SetInteractive(false);
    m_horizontal.SetMinPane(kBottomPaneHeight);
    m_horizontal.SetPosition(client.bottom - kBottomPaneHeight, true);
}

void CHistoryWindow::CreateGrid() {
    // This window answers the grid's Commander calls, such as SelectMessage and DeleteChats below.
    m_grid.SetCommander(this);
    // The grid's own confirmation passes the bookmarked texts along; DeleteChats below passes
    // none.
    m_grid.SetConfirm([](const std::wstring& question, const std::vector<std::wstring>& bookmarked) {
        return ConfirmMessageDeletion(question, &bookmarked);
    });
    m_grid.Create(m_horizontal.Handle(), m_window);
    if (m_names) {
        // GetCurrentUserName may throw. The grid is still created, only without an own name.
        try {
            m_grid.SetShownIdentity(m_names->GetCurrentUserName());
        } catch (...) {
            // No account to ask: the grid shows no own name.
        }
    }
    m_grid.SetStyles(&m_styles);
    m_focus.Register(&m_grid);
}

void CHistoryWindow::CreateLeftPane(const RECT& client) {
    {
        // The transaction lives only while the left pane is created and ends at the closing brace.
        HistoryTransaction transaction;
        m_leftPane->Create(m_vertical.Handle(), client, this, m_names, m_flags);
    }
    for (IFocusClient* client_ : m_leftPane->FocusClients()) m_focus.Register(client_);
    m_leftPane->SetPeriodExporter(
        [this](std::int64_t start, std::int64_t end, const std::vector<int>& ids, int kind) {
            if (m_services.exportPeriod) m_services.exportPeriod(DialogOwner(), start, end, ids, kind);
        });
    if (m_names && !m_users.empty()) {
        // A copy is passed, so m_users stays as it is whatever the call does with its argument.
        std::vector<std::wstring> users = m_users;
        if (m_names->IsAllConversations(users)) m_leftPane->ShowAllConversationsLayout();
    }
}

// --- the cache -----------------------------------------------------------------

void CHistoryWindow::Subscribe(bool subscribe) {
    // Both publishers feed the cache and the grid; a null publisher is skipped, and without a
    // cache nothing changes.
    if (!m_cache) return;
    for (PublisherTemplate<ISelectCtrlItem>* publisher :
         {m_leftPane->BookmarksPublisher(), m_leftPane->CalendarPublisher()}) {
        if (!publisher) continue;
        if (subscribe) {
            publisher->Subscribe(m_cache);
            publisher->Subscribe(&m_grid);
        } else {
            publisher->Unsubscribe(m_cache);
            publisher->Unsubscribe(&m_grid);
        }
    }
}

void CHistoryWindow::AttachCache() {
    // m_attached makes the call repeatable: LoadMessages calls it on every reload, but the cache
    // is attached only once.
    if (!m_cache || m_attached) return;
    HistoryCache::Window parts;
    parts.grid = &m_grid;
    parts.progress = &m_progress;
    parts.calendar = m_leftPane->Calendar();
    // m_owner stays null until SetInbox runs. An attached cache keeps the value it got here.
    parts.thread = m_owner;
    parts.ownName = m_grid.GetShownIdentity();
    m_cache->AttachWindow(parts);
    m_cache->AddListener(&m_progress);
    m_cache->AddListener(&m_grid);
    m_attached = true;
}

void CHistoryWindow::DetachCache() {
    if (!m_cache || !m_attached) return;
    // Listeners are removed before the window detaches, in the reverse of AttachCache's order.
    m_cache->RemoveListener(&m_grid);
    m_cache->RemoveListener(&m_progress);
    m_cache->DetachWindow();
    m_attached = false;
}

void CHistoryWindow::SetCache(HistoryCache* cache) {
    // Setting the same cache again does nothing. An old cache is unsubscribed and detached before
    // it is replaced.
    if (cache == m_cache) return;
    if (m_cache) {
        Subscribe(false);
        DetachCache();
    }
    m_cache = cache;
    // The grid always gets the new pointer, null included, even before the window exists.
    m_grid.SetCache(cache);
    // Before initialisation, attaching is left to InitHistoryWindow, which checks m_cache itself.
    if (m_cache && m_initialised && m_window) {
        Subscribe(true);
        AttachCache();
    }
}

// --- calls from the thread and the event sink ------------------------------------

void CHistoryWindow::AddUser(const std::wstring& identity) { m_users.push_back(identity); }

void CHistoryWindow::Activate() {
    if (!m_window) return;
    // ShowWindowAsync posts the restore and show, so this thread does not wait on the window's own
    // thread.
    if (IsIconic(m_window)) ShowWindowAsync(m_window, SW_RESTORE);
    ShowWindowAsync(m_window, SW_SHOW);
    SetForegroundWindow(m_window);
    const DWORD own = GetCurrentThreadId();
    const DWORD foreground = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    // Windows allows SetForegroundWindow when input is shared with the foreground thread. Input is
    // attached only when that thread is another thread and attaching succeeds, and detached only
    // in that case.
    const bool attached = foreground && foreground != own && AttachThreadInput(own, foreground, TRUE);
    BringWindowToTop(m_window);
    SetForegroundWindow(m_window);
    if (attached) AttachThreadInput(own, foreground, FALSE);
    if (GetForegroundWindow() == m_window) return;
    // The lock time-out is lifted for a moment only. No change is broadcast:
    // that would send every top-level window of every thread a message.
    DWORD timeout = 0;
    // Without the old time-out to restore, the value is never changed.
    if (!SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0)) return;
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
    BringWindowToTop(m_window);
    SetForegroundWindow(m_window);
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<void*>(static_cast<ULONG_PTR>(timeout)), 0);
}

void CHistoryWindow::SelectUsers(const std::vector<std::wstring>& identities, bool wholeList) {
    // A whole-list request, or no name source, selects the pane's default users.
    if (wholeList || !m_names) {
        m_leftPane->SelectDefaultUsers();
        return;
    }
    std::vector<std::wstring> shown = identities;
    std::vector<std::wstring> keys;
    // For all conversations, the identities of every recent entry are flattened into one list
    // before they are turned into group keys.
    if (m_names->IsAllConversations(shown)) {
        RecentIdentityMap recent;
        m_names->LoadRecentConversations(recent);
        std::vector<std::wstring> recentIdentities;
        for (const auto& [days, names] : recent)
            recentIdentities.insert(recentIdentities.end(), names.begin(), names.end());
        m_names->MakeGroupKeys(recentIdentities, keys);
    } else {
        m_names->MakeGroupKeys(identities, keys);
    }
    m_leftPane->SelectUsers(keys);
}

void CHistoryWindow::ReloadUsers() {
    if (m_names) {
        // Display names are cleared first, so names that fail to load are not kept from before.
        m_names->ClearDisplayNames();
        try {
            m_names->LoadNames();
        } catch (...) {
            // The account could not be read: keep what the cache has.
        }
    }
    m_leftPane->ReloadUserList();
}

void CHistoryWindow::AddMessages(const std::vector<MessageRecord>& records) {
    if (!m_cache || records.empty()) return;
    // The grid's place is taken before any change, so ShowAddedRows can put the view back.
    const MessageGrid::Place place = m_grid.TakePlace();
    MessagePage joining;
    for (const MessageRecord& record : records) {
        std::wstring identity = record.identity;
        // A record without an identity gets it by looking up its message id.
        if (identity.empty()) identity = SelectConversationIdentityByMessage(record.messageId);
        const std::vector<std::wstring> regrouped = m_leftPane->OnNewMessage(identity, record.timestamp);
        // A record whose conversation the left pane regrouped is not added on its own: the cache
        // shows those conversations from their last message times instead.
        if (regrouped.empty()) {
            joining.push_back(record);
            continue;
        }
        IdPairList times;
        SelectLastMessageTimes(regrouped, times);
        m_cache->ShowConversations(times);
    }
    // Together: the cache places them by time, whatever order their ids have.
    if (!joining.empty()) m_cache->AddMessages(joining);
    m_leftPane->ExpandCalendarFirstPath();
    m_grid.ShowAddedRows(place);
}

void CHistoryWindow::ReloadConversations() {
    if (!m_cache) return;
    // The grid lets go of the rows before the cache frees them. The store
    // reads another file now, or a refill wrote into any conversation: no
    // cached page is kept, shown or not.
    m_grid.EndFilter();
    m_grid.ResetRows();
    // Forgetting comes before reloading, so no old page survives into the new list.
    m_cache->ForgetEverything();
    m_cache->ReloadConversations();
    ReloadGrid();
}

// --- Commander ------------------------------------------------------------------

void CHistoryWindow::SelectMessage(int tag, int messageId) {
    // Tag 0 or id -1 means there is nothing to select. An id that is not among the loaded rows is
    // ignored.
    if (tag == 0 || messageId == -1) return;
    DG_ROW* row = m_grid.FindRowById(messageId);
    if (!row) return;
    m_grid.MakeCurrent(row);
    m_grid.EnsureCurrentVisible();
    m_grid.HideViewer();
    m_grid.Refresh();
}

bool CHistoryWindow::DeleteChats(const std::vector<int>& conversationIds, const std::optional<DeletionPeriod>& period,
                                 const std::wstring& question) {
    DeleteChatsViews views;
    // Chat deletion asks with no bookmarked list; the grid's own confirmation passes one.
    views.confirm = [](const std::wstring& text) { return ConfirmMessageDeletion(text, nullptr); };
    views.dropConversations = [this](const std::vector<int>& ids) {
        // The grid lets go of the rows before the cache frees them.
        m_grid.EndFilter();
        m_grid.ResetRows();
        if (m_cache) m_cache->ForgetConversations(ids);
    };
    views.dropBookmark = [this](int messageId) { m_leftPane->DropBookmark(messageId); };
    views.refresh = [this] { ReloadGrid(); };
    // The flow decides which callbacks run; its result is passed straight back to the caller.
    return ::DeleteChats(conversationIds, period, question, views);
}

void CHistoryWindow::DropBookmark(int messageId) { m_leftPane->DropBookmark(messageId); }

void CHistoryWindow::GetBookmarkTexts(const std::vector<int>& messageIds, std::vector<std::wstring>& texts) {
    m_leftPane->GetBookmarkTexts(messageIds, texts);
}

// --- messages --------------------------------------------------------------------

bool CHistoryWindow::PreTranslateMessage(MSG& message) {
    if (!m_window) return false;
    // Accelerators win and consume the message. Tab keys meant for a child are also sent to the
    // frame, where WM_KEYDOWN moves focus. Returning false still lets the child get its own Tab.
    if (m_accelerators && TranslateAcceleratorW(m_window, m_accelerators, &message)) return true;
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && message.hwnd != m_window)
        SendMessageW(m_window, WM_KEYDOWN, VK_TAB, message.lParam);
    return false;
}

bool CHistoryWindow::OnIdle() {
    // Check states are refreshed on each idle pass rather than after every command.
    m_ui.UpdateToolBars();
    return false;
}

bool CHistoryWindow::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case WM_CREATE:
        OnCreate();
        message.result = 0;
        return true;
    case WM_DESTROY:
        OnDestroy();
        message.result = 0;
        return true;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(message.lParam);
        info->ptMinTrackSize.x = kHistoryWindowMinimum.cx;
        info->ptMinTrackSize.y = kHistoryWindowMinimum.cy;
        // The minimum size is written into the structure, and the message then still goes on to
        // the reflection and frame handling below.
        break;  // the frame's own handling still runs
    }
    case WM_KEYDOWN:
        // Every key-down reaching the frame moves focus to the next client; PreTranslateMessage
        // forwards only Tabs from child windows.
        m_focus.Next();
        message.result = 1;
        return true;
    case WM_COMMAND:
        if (OnCommand(message)) return true;
        break;
    default:
        // m_inboxWake is 0 without an inbox, so no message matches it then.
        if (m_inboxWake && message.message == m_inboxWake) {
            if (m_inbox) m_inbox->RunPending();
            return true;
        }
        // Relies on the custom messages being numbered between these two. Any id in the range that
        // OnCustomMessage leaves unhandled falls through.
        if (message.message >= wm::WM_ADD_BOOKMARK && message.message <= wm::WM_STATUSBAR_RESIZED) {
            const LRESULT result = OnCustomMessage(message.message, message.wParam);
            if (result != kNotHandled) {
                message.result = result;
                return true;
            }
        }
        break;
    }
    // Messages not handled above are offered for reflection to a control, and then to the frame.
    if (winui::ReflectToControl(message)) return true;
    return FrameWindow::ProcessMessage(message);
}

LRESULT CHistoryWindow::OnCustomMessage(UINT message, WPARAM wParam) {
    switch (message) {
    case wm::WM_ADD_BOOKMARK:
        AddBookmarks();
        return 1;
    case wm::WM_CLEAR_CACHE:
        if (m_cache) m_cache->ClearCache();
        return 1;
    case wm::WM_SPLITTER_RESIZED:
        KV_TRACE_POINT("CHistoryWindow::OnSplitterResized");
        return 1;
    case wm::WM_BEFORE_DELETE:
    case wm::WM_AFTER_DELETE:
        return 1;
    case wm::WM_FILTER_MESSAGES:
        FilterMessages();
        return 1;
    case wm::WM_FIND_PREV:
    case wm::WM_FIND_NEXT: {
        const std::wstring text = m_findPane.GetFindText();
        if (text.empty()) return 1;
        if (message == wm::WM_FIND_NEXT)
            m_grid.FindNext(text, m_findPane.UseMask());
        else
            m_grid.FindPrev(text, m_findPane.UseMask());
        return 1;
    }
    case wm::WM_IMPORT_HISTORY:
        // The result is 1 when the mirror pause could not be set, and 0 after an import.
        return ImportHistory();
    case wm::WM_GOTO_BOOKMARK:
        return GotoBookmark(wParam);
    case wm::WM_KEEP_CURRENT_CONVERSATION:
        // The shown list becomes just the conversation now in the grid.
        m_users = {m_grid.GetShownIdentity()};
        return 1;
    case wm::WM_UPDATE_HISTORY:
        UpdateHistory();
        return 1;
    case wm::WM_ROWS_CHANGED:
        UpdateStatusText();
        return 1;
    case wm::WM_RELOAD_USERS:
        ReloadUsers();
        return 1;
    case wm::WM_STATUSBAR_RESIZED:
        m_progress.Place();
        return 1;
    default:
        return kNotHandled;
    }
}

bool CHistoryWindow::OnCommand(winui::Message& message) {
    switch (message.CommandId()) {
    case ID_EXIT:
        DestroyWindow(m_window);
        break;
    case ID_OPTIONS:
        RunOptions();
        break;
    case ID_ABOUT:
        RunAbout();
        break;
    case ID_HELP:
        product_links::Open(m_window, product_links::kManual);
        break;
    case IDC_USE_MASK:
        break;
    case ID_LEFT_PANE:
        ToggleLeftPane();
        break;
    case ID_BOOKMARK_PANE:
        // Only the check flips; SaveSettings stores it as the bookmark pane's state.
        m_ui.SetCheck(ID_BOOKMARK_PANE, !m_ui.IsChecked(ID_BOOKMARK_PANE));
        break;
    case ID_FILTER_PANE:
        ToggleBottomPane(BottomPane::Filter);
        break;
    case ID_SEARCH_PANE:
        ToggleBottomPane(BottomPane::Search);
        break;
    case ID_EXPORT_CSV:
        ExportSelectedRows();
        break;
    case winui::PaneContainer::PANE_CLOSE:
        // Only the pane container's close hides it; a close from any other pane returns -1.
        if (message.CommandControl() == m_paneContainer.Handle()) {
            ShowWindow(m_paneContainer.Handle(), SW_HIDE);
            message.result = 0;
        } else {
            message.result = -1;
        }
        return true;
    default:
        // Unknown commands return false, so ProcessMessage passes them to reflection and the
        // frame.
        return false;
    }
    message.result = 1;
    return true;
}

void CHistoryWindow::OnDestroy() {
    // Settings are saved before detaching, while the left pane and splitters still hold their
    // state.
    if (m_onDestroy) m_onDestroy();
    SaveSettings();
    DetachCache();
    Subscribe(false);
    // Only a window told to quit on destroy ends the thread's message loop.
    if (m_quitOnDestroy) PostQuitMessage(0);
}

void CHistoryWindow::SaveSettings() {
    // Before initialisation, the default layout would overwrite the saved one.
    if (!m_initialised) return;
    std::unique_ptr<IIniFile> settings = OpenSettings();
    HistoryWindowState state;
    state.vertSplitterPos = m_vertical.Position();
    state.bookmarkPaneShown = m_ui.IsChecked(ID_BOOKMARK_PANE);
    state.bottomPane = SavedBottomPane(m_bottom);
    // A minimised window keeps the place it opened at (Wine parks it at the
    // screen's bottom rather than at negative coordinates).
    if (IsIconic(m_window))
        state.windowRect = m_storedRect;
    else
        GetWindowRect(m_window, &state.windowRect);
    // m_storedRect goes along with the current state alongside the monitor work areas.
    SaveHistoryWindowParams(*settings, state, m_storedRect, winui::MonitorWorkAreas());
    m_leftPane->Save(*settings);
}

HWND CHistoryWindow::DialogOwner() const {
    // GetActiveWindow returns this thread's active window, which may be an open dialog; the frame
    // is used when none is active.
    HWND active = GetActiveWindow();
    return active ? active : m_window;
}

// --- commands ---------------------------------------------------------------------

void CHistoryWindow::ToggleLeftPane() {
    // Both panes shown leads to hiding the left one; any other state leads to showing both.
    const bool both = m_vertical.PanesShown() == winui::SplitPanes::Both;
    m_vertical.SetPanesShown(both ? winui::SplitPanes::SecondOnly : winui::SplitPanes::Both);
    m_ui.SetCheck(ID_LEFT_PANE, !m_ui.IsChecked(ID_LEFT_PANE));
}

void CHistoryWindow::ToggleBottomPane(BottomPane pane) {
    const bool search = pane == BottomPane::Search;
    IFocusClient& own = search ? static_cast<IFocusClient&>(m_findPane) : m_filterPane;
    HWND ownWindow = search ? m_findPane.Handle() : m_filterPane.Handle();
    HWND otherWindow = search ? m_filterPane.Handle() : m_findPane.Handle();
    // The bottom pane slot gets the requested pane before the switch, so the layout uses the right
    // window.
    m_horizontal.SetPane(1, ownWindow);
    m_horizontal.UpdateLayout();
    // The free ToggleBottomPane updates m_bottom and says which of the following steps run.
    const BottomPaneSwitch step = ::ToggleBottomPane(m_bottom, pane);
    m_ui.SetCheck(ID_SEARCH_PANE, m_bottom.searchChecked);
    m_ui.SetCheck(ID_FILTER_PANE, m_bottom.filterChecked);
    if (step.reloadUnfiltered) ReloadGrid();
    m_horizontal.SetPanesShown(m_bottom.lowerShown ? winui::SplitPanes::Both : winui::SplitPanes::FirstOnly);
    if (step.hideOther) ShowWindow(otherWindow, SW_HIDE);
    m_ui.UpdateToolBars();
    if (step.focusOwn) own.SetFocus();
}

void CHistoryWindow::RunOptions() {
    CheckedWhileRunning pressed(m_ui, ID_OPTIONS);
    if (!m_services.runOptions) return;
    // The dialog edits a clone, so cancelling leaves the shown styles as they were; the styles are
    // reloaded from settings afterwards.
    std::unique_ptr<ColorAttributes> styles = m_styles.Clone();
    const std::optional<std::map<std::wstring, bool>> changes = m_services.runOptions(DialogOwner(), *styles);
    // The window is checked again because it may have been destroyed while the modal dialog ran.
    if (!changes || !m_window) return;
    m_leftPane->RefreshContacts(*changes);
    if (!changes->empty() && m_names) m_names->SaveAllowHistory(*changes, false);
    m_styles.Load(*OpenSettings());
    m_grid.InvalidateLayout();
    m_grid.Refresh();
}

void CHistoryWindow::RunAbout() {
    AboutDialog about;
    about.Run(DialogOwner());
}

LRESULT CHistoryWindow::ImportHistory() {
    // Set again and closed on every way out, an exception included.
    MirrorPause pause;
    // No import runs unless the pause took effect, and the result is then 1.
    if (!pause.Active()) return 1;
    if (m_services.runImport) m_services.runImport(DialogOwner());
    if (m_cache) m_cache->ClearCache();
    // The cache forgot its pages: the shown conversations are read again,
    // older imported messages included, rather than left empty.
    if (m_cache) ReloadGrid();
    UpdateStatusText();
    return 0;
}

LRESULT CHistoryWindow::GotoBookmark(WPARAM item) {
    // Item 0 is no bookmark and returns 1; a bookmark without message ids returns 0.
    if (item == 0) return 1;
    const std::vector<int> ids = m_leftPane->BookmarkIdsOfItem(static_cast<LPARAM>(item));
    if (ids.empty()) return 0;
    const int messageId = ids.front();
    m_grid.ClearSelection();
    // The first id is shown from the cache when it is cached; otherwise the cache loads the
    // messages around it.
    if (m_cache && !m_cache->ShowCachedMessage(messageId)) m_cache->LoadAroundMessage(messageId + 1);
    const std::wstring identity = SelectConversationIdentityByMessage(messageId);
    if (!identity.empty()) m_leftPane->SelectByIdentity(identity);
    m_grid.SelectByIds(ids);
    m_grid.EnsureCurrentVisible();
    m_grid.Refresh();
    UpdateStatusText();
    return 1;
}

void CHistoryWindow::AddBookmarks() {
    if (!m_ui.IsChecked(ID_BOOKMARK_PANE)) m_ui.SetCheck(ID_BOOKMARK_PANE, true);
    std::vector<int> ids;
    std::vector<std::wstring> texts;
    for (const DG_ROW* row : m_grid.GetSelectedRows()) {
        // Rows with message id 0 are skipped. Each text is the sender and the row text joined, for
        // example "S" and "hello" giving "S: hello".
        if (!row || row->messageId == 0) continue;
        ids.push_back(row->messageId);
        texts.push_back(row->senderDisplay + L": " + m_grid.GetRowText(row));
    }
    // Bookmarks are added only when every kept row produced both an id and a text.
    if (!ids.empty() && ids.size() == texts.size()) m_leftPane->AddBookmarks(ids, texts);
}

void CHistoryWindow::ExportSelectedRows() {
    if (!m_services.exportRows) return;
    // Copies: the export's worker never sees the grid's rows.
    std::vector<CsvMessage> rows;
    for (const DG_ROW* row : m_grid.GetSelectedRows()) {
        if (!row || row->messageId == 0) continue;
        // Only the time, sender and text of each row are kept.
        rows.push_back(CsvMessage{row->time, row->senderDisplay, row->text});
    }
    if (rows.empty()) return;
    m_services.exportRows(DialogOwner(), std::move(rows));
}

void CHistoryWindow::FilterMessages() {
    Stopwatch stopwatch;  // before the work, so the print times it
    m_filterText = m_filterPane.GetFilterText();
    // The step depends on whether a filter is active and on the new text. End stops filtering,
    // BeginAndApply starts it, and Apply and Refresh keep the state.
    switch (DecideFilterStep(m_filterActive, m_filterText)) {
    case FilterStep::End:
        m_grid.EndFilter();
        m_filterActive = false;
        break;
    case FilterStep::BeginAndApply:
        m_grid.BeginFilter();
        m_filterActive = true;
        break;
    case FilterStep::Apply:
    case FilterStep::Refresh:
        break;
    }
    // The filter is reapplied after every step that leaves filtering on.
    if (m_filterActive) m_grid.ApplyFilter(m_filterText);
    m_grid.Refresh();
    stopwatch.Print("\r\n CHistoryWindow::FilterMessages - ");
    UpdateStatusText();
}

void CHistoryWindow::UpdateHistory() {
    KV_TRACE_POINT("CHistoryWindow::UpdateHistory");
    m_users.clear();
    // m_users is rebuilt from the user half of each selected pair before the grid reloads.
    for (const auto& [group, user] : m_leftPane->SelectedUsers()) m_users.push_back(user);
    ReloadGrid();
}

void CHistoryWindow::ReloadGrid() {
    // A filter on the old rows would not match the new ones, so it ends and m_filterActive is
    // reset.
    m_grid.EndFilter();
    {
        // No half-loaded list reaches the screen; the grid shows once after.
        m_grid.SetFrozen(true);
        // The scope guard thaws the grid even when loading throws.
        const OnScopeExit thaw([this] { m_grid.SetFrozen(false); });
        m_grid.ResetRows();
        LoadMessages();
        m_filterActive = false;
    }
    UpdateStatusText();
    m_grid.RecalcLayout();
}

void CHistoryWindow::LoadMessages() {
    KV_TRACE_POINT("CHistoryWindow::LoadMessages");
    if (!m_cache) return;
    AttachCache();
    // The grid learns the users before the cache loads their messages into it.
    m_grid.SetUsers(m_users);
    m_cache->LoadForUsers(m_users);
    SendMessageW(m_grid.Handle(), wm::WM_GRID_INVALIDATE, 0, 0);
    SendMessageW(m_grid.Handle(), WM_ERASEBKGND, 0, 0);
    m_grid.Refresh();
}

void CHistoryWindow::UpdateStatusText() {
    // Part 0 shows the row count; nothing happens without a status bar.
    if (m_statusBar.Handle()) m_statusBar.Control().SetPartText(0, RowCountText(m_grid.RowCount()));
}

// A null inbox clears the wake message and the owner thread. The owner is bound to the calling
// thread, and an already attached cache keeps its old m_owner.
void CHistoryWindow::SetInbox(WindowInbox* inbox) {
    m_inbox = inbox;
    m_inboxWake = inbox ? inbox->WakeMessage() : 0;
    m_ownerThread = inbox ? std::make_unique<InboxOwnerThread>(*inbox, GetCurrentThreadId()) : nullptr;
    m_owner = m_ownerThread.get();
}

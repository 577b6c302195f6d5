/*
 * Runs the hidden tray window, which owns the notification icon, the popup menu and the plug-in's
 * lifetime, all on one thread. Events posted from other threads (attachment, online status, store
 * loaded, update answer) pass through the message map and are handled here or handed to the
 * registered attachment events. UpdateIcon switches between attached and not attached: it makes or
 * deletes the plug-in object and starts a background update check, whose answer is matched by
 * generation. An open request that arrives while attachment settles or the icon updates is held in
 * m_openWaiting and answered by reposting it once both flags are clear.
 */
#include "SysTrayIcon.h"

#include <mutex>
#include <thread>

#include "BStr.h"
#include "CheckForUpdate.h"
#include "FirstTimeRun.h"
#include "IniFile.h"
#include "NumberText.h"
#include "OnScopeExit.h"
#include "PluginResources.h"
#include "PluginState.h"
#include "PostedCopy.h"
#include "RecentMenuState.h"
#include "Seams.h"
#include "SettingsKeys.h"
#include "ShellOpen.h"
#include "SupportRequest.h"
#include "Trace.h"
#include "WindowMessages.h"

namespace {

// Registered when the library loads, so the number is known before any
// window exists.
const UINT g_openWindowMessage = RegisterWindowMessageW(wm::OPEN_WINDOW_MESSAGE);
// Set once the window exists, so other threads can post to it through RequestRecentReload or
// Current.
std::atomic<HWND> g_trayWindow{nullptr};
std::mutex g_noticesLock;  // guards g_notices
// Shared, so a caller of CurrentNotices keeps the boxes alive after the tray lets go of them.
std::shared_ptr<NoticeBoxes> g_notices;

constexpr wchar_t kLogonText[] = L"Please, logon to Skype in order to start using the Kelvarin.";
constexpr wchar_t kNotAttachedText[] = L"Skype is not attached";
constexpr wchar_t kStartedText[] = L"Kelvarin is started.\nFind Kelvarin icon in system tray to open the application.";
constexpr wchar_t kAccessDeniedText[] =
    L"Access is denied when attaching to Skype.\nPlease check rules in Skype API Access Control before using Kelvarin.";

// The posted answer of an update check; generation ties it to the UpdateIcon call that started the
// check.
struct UpdateChecked {
    unsigned generation;
    bool newer;
    std::wstring remote;
};

std::wstring UserHandleOf(ISkype* account) {
    if (!account) return {};
    winlib::ComPtr<IUser> user;
    if (FAILED(account->get_CurrentUser(user.Out())) || !user) return {};
    winlib::BStr handle;
    if (FAILED(user->get_Handle(handle.Out()))) return {};
    return handle.Str();
}

void OpenConversation(const std::wstring& identity) {
    // The menu's callback for a recent-conversation id: it opens history for that one identity.
    plugin_state::WithPluginObject([&](IPluginObject& object) { object.OpenHistory({identity}); });
}

bool IsCheckUpdates(IIniFile& settingsFile) {
    // The stored text, or the default when the key is missing, is turned into a boolean by
    // TextToBool.
    return TextToBool(settingsFile.GetString(settings::Update::Section, settings::Update::CheckUpdates,
                                             settings::Update::CheckUpdatesDefault));
}

}  // namespace

void SendFeedback() { winui::ShellOpen(nullptr, SupportRequestLink()); }

void RequestRecentReload(bool force) {
    // wParam carries force as 1 or 0; nothing is posted while no tray window is published.
    if (HWND window = g_trayWindow.load()) PostMessageW(window, wm::WM_APP_DATABASE_LOADED, force ? 1 : 0, 0);
}

HWND SysTrayIcon::Current() { return g_trayWindow.load(); }

std::shared_ptr<NoticeBoxes> SysTrayIcon::CurrentNotices() {
    std::lock_guard<std::mutex> guard(g_noticesLock);
    return g_notices;
}

SysTrayIcon::SysTrayIcon(HINSTANCE module) : m_module(module) {
    // The menu's one image: icon 216 at the list's own size, so it stays one
    // whole image.
    m_images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
    if (m_images) {
        winui::IconHandle menuIcon = winui::LoadIconResource(module, plugin_resources::kMenuIcon, 16, 16);
        if (menuIcon) ImageList_AddIcon(m_images, menuIcon.Get());
    }
    // Made before Create, because creating the window already dispatches messages through the map,
    // whose first link calls m_coolMenu.
    m_coolMenu = std::make_unique<CoolContextMenu>(m_images);
    m_menu = std::make_unique<PopupMenuTemplate>(module, OpenConversation);
    BuildMap();
    winui::WindowClassTraits traits;
    traits.name = wm::TRAY_WINDOW_CLASS;
    traits.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    traits.background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    traits.cursor = IDC_ARROW;
    RECT empty{0, 0, 0, 0};
    // On failure the globals and m_data stay unset, so UpdateIcon later returns at once.
    if (!Create(traits, nullptr, wm::TRAY_WINDOW_TITLE, WS_OVERLAPPEDWINDOW, 0, &empty, 0, module)) return;
    g_trayWindow.store(Handle());
    {
        std::lock_guard<std::mutex> guard(g_noticesLock);
        g_notices = m_notices;
    }
    const int small = GetSystemMetrics(SM_CXSMICON);
    m_attachedIcon = winui::LoadIconResource(module, plugin_resources::kAttachedIcon, small, small);
    m_notAttachedIcon = winui::LoadIconResource(module, plugin_resources::kNotAttachedIcon, small, small);
    // The icon starts as not attached and is shown only by UpdateIcon.
    m_data = std::make_unique<TrayIconData>(Handle(), wm::TRAY_ICON_ID, wm::WM_TRAY_NOTIFY, m_notAttachedIcon.Get());
}

SysTrayIcon::~SysTrayIcon() {
    // Cancelled first so a running download posts no answer, and its timer is killed while the
    // window still exists.
    CancelUpdateCheck();
    if (m_data) m_icon.Hide(m_data->Data());
    HWND window = Handle();
    // Cleared only when it still names this window, so a newer tray's handle is left alone.
    g_trayWindow.compare_exchange_strong(window, nullptr);
    {
        std::lock_guard<std::mutex> guard(g_noticesLock);
        if (g_notices == m_notices) g_notices.reset();
    }
    // Destroyed before the menus and image list, since the window's last messages still pass
    // through the map to m_coolMenu.
    Destroy();
    m_menu.reset();
    m_coolMenu.reset();
    if (m_images) ImageList_Destroy(m_images);
}

bool SysTrayIcon::ProcessMessage(winui::Message& message) { return m_map.Dispatch(message); }

void SysTrayIcon::BuildMap() {
    // Every message reaches the cool menu first through Chain, then the handlers below.
    m_map.Chain([this](winui::Message& m) { return m_coolMenu->Handle(m); })
        .On(g_openWindowMessage,
            [this](winui::Message&) -> LRESULT {
                OnOpenRequest();
                return 0;
            })
        .On(WM_CLOSE,
            [](winui::Message&) -> LRESULT {
                // Closing ends the thread's message loop instead of destroying the window; the
                // destructor destroys it.
                PostQuitMessage(0);
                return 1;
            })
        .On(WM_COMMAND,
            [this](winui::Message& m) -> LRESULT {
                m_menu->OnCommand(m.CommandId());
                return 0;
            })
        .On(WM_TIMER,
            [this](winui::Message& m) -> LRESULT {
                if (m.wParam == kAttachTimer && m_attachCheck) OnAttachTimer();
                // The update timer firing means the check timed out: it finishes as "no newer
                // version" for the pending generation.
                if (m.wParam == kUpdateTimer) FinishUpdateCheck(m_pendingCheck, false, L"");
                // The end timer polls until no notice box is open, so the access-denied text is
                // read before the quit.
                if (m.wParam == kEndTimer && m_notices->Idle()) {
                    KillTimer(Handle(), kEndTimer);
                    PostQuitMessage(0);
                }
                return 0;
            })
        .On(wm::WM_TRAY_NOTIFY,
            [this](winui::Message& m) -> LRESULT {
                OnTrayNotify(m.lParam);
                return 0;
            })
        .On(wm::WM_APP_ATTACHMENT_STATUS,
            [this](winui::Message& m) -> LRESULT {
                // The posted status carries no handle, so an empty one is passed.
                if (m_events) m_events->AttachmentStatus(L"", static_cast<long>(m.wParam));
                return 0;
            })
        .On(wm::WM_APP_ONLINE_STATUS,
            [this](winui::Message& m) -> LRESULT {
                auto event = winui::TakePostedCopy<OnlineStatusEvent>(m.window, m.lParam);
                if (event && m_events) m_events->OnChangeOnlineStatus(event->handle, event->status);
                return 0;
            })
        .On(wm::WM_APP_DATABASE_LOADED,
            [](winui::Message& m) -> LRESULT {
                // The store query runs on this window's thread; wParam 1 forces a reload even if
                // the newest time has not changed.
                RecentMenuState::Instance().Reload(m.wParam != 0);
                return 0;
            })
        .On(wm::WM_APP_UPDATE_CHECKED, [this](winui::Message& m) -> LRESULT {
            auto result = winui::TakePostedCopy<UpdateChecked>(m.window, m.lParam);
            if (result) FinishUpdateCheck(result->generation, result->newer, result->remote);
            return 0;
        });
}

bool SysTrayIcon::OpenWaits(bool attaching) {
    // Marks a waiting request only while attaching and reports whether the caller must stop.
    if (attaching) m_openWaiting = true;
    return attaching;
}

void SysTrayIcon::OnOpenRequest() {
    // Asked while the account is being attached (a second start racing the
    // first): the answer waits for the outcome instead of guessing it.
    if (OpenWaits(m_settling || m_updating)) return;
    // Any state other than attached shows the logon notice instead of opening history.
    if (m_attachState != 0)
        m_notices->Show(kLogonText, MB_ICONINFORMATION);
    else
        OpenHistory();
}

void SysTrayIcon::AnswerWaitingOpenRequest() {
    // Waits until both settling and updating are over; reposting the registered message sends the
    // request back through OnOpenRequest with the current state.
    if (!m_openWaiting || m_settling || m_updating || !Handle()) return;
    m_openWaiting = false;
    PostMessageW(Handle(), g_openWindowMessage, 0, 0);
}

void SysTrayIcon::SetAttachmentSettling(bool settling) {
    m_settling = settling;
    AnswerWaitingOpenRequest();
}

void SysTrayIcon::UpdateIcon(int state, const std::wstring& user, ISkype* account) {
    KV_TRACE_POINT("SysTrayIcon::UpdateIcon");
    if (!m_data) return;
    // Making the plug-in object serves this thread's messages (the mirror's
    // start waits so): an open request among them waits for the object.
    const bool outermost = !m_updating;
    m_updating = true;
    // Only the outermost call clears m_updating, so a nested UpdateIcon keeps a waiting open
    // request held until the outer call ends; the guard covers every return below.
    OnScopeExit settled([this, outermost] {
        if (!outermost) return;
        m_updating = false;
        AnswerWaitingOpenRequest();
    });
    m_attachState = state;
    m_data->SetTooltip(L"Kelvarin(" + user + L")");
    m_userText = user;
    // A running check belongs to the old state. For example, check 3 is cancelled here,
    // m_pendingCheck becomes 0 and the generation 4, so its late answer is ignored.
    CancelUpdateCheck();
    ++m_generation;
    if (state != 0) {
        // Not attached: the recent groups are forgotten so the next store load rereads them, and
        // the icon is hidden.
        RecentMenuState::Instance().Clear();
        m_data->SetIcon(m_notAttachedIcon.Get());
        m_data->ClearBalloon();
        m_icon.Hide(m_data->Data());
        // Taken out under the attach lock, deleted outside it.
        plugin_state::ExchangePluginObject(nullptr).reset();
        return;
    }
    KV_TRACE_POINT("SysTrayIcon::UpdateIcon");
    // Kept for ShowMenu, which passes it to the menu.
    m_accountHandle = UserHandleOf(account);
    // The plug-in object is made only when none exists, so a repeated attached update keeps the
    // current one.
    if (!plugin_state::HasPluginObject() && account) {
        if (auto object = MakePluginObject(account)) plugin_state::ExchangePluginObject(std::move(object));
    }
    m_data->SetIcon(m_attachedIcon.Get());
    IniFile settingsFile(IniFile::ApplicationSettings, L"");
    if (IsCheckUpdates(settingsFile)) {
        // The icon shows at once; the balloon follows the check's answer.
        m_data->ClearBalloon();
        m_icon.Show(m_data->Data());
        // Returns before the first-run balloon, which FinishUpdateCheck shows when there is no
        // newer version.
        StartUpdateCheck(UpdateInfoAddress(settingsFile));
        return;
    }
    if (CheckFirstTimeRun(false))
        m_data->SetBalloon(kStartedText);
    else
        m_data->ClearBalloon();
    m_icon.Show(m_data->Data());
    m_data->ClearBalloon();  // shown once; a later update must not show it again
}

void SysTrayIcon::StartUpdateCheck(const std::wstring& address) {
    // A fresh flag for each check: the thread holds its own reference, so cancelling one check
    // never touches another thread's flag.
    m_checkCancelled = std::make_shared<std::atomic<bool>>(false);
    m_pendingCheck = m_generation;
    // The timer uses the download's own timeout; if no answer has come by then, the check finishes
    // as not newer.
    SetTimer(Handle(), kUpdateTimer, kUpdateTimeoutMs, nullptr);
    // The download runs on a thread of its own that holds no lock and only
    // posts its answer; a window gone by then frees the answer.
    std::thread([window = Handle(), generation = m_generation, address, cancelled = m_checkCancelled] {
        // COM is entered on this thread for the download, and only a successful init is undone.
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        DownloadStop stop;
        stop.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kUpdateTimeoutMs);
        stop.cancelled = cancelled.get();
        std::wstring remote;
        const bool newer = CheckForUpdate(remote, address, stop);
        // Checked after the download so a check cancelled meanwhile posts nothing; an answer
        // posted just before cancelling is caught by the generation test in FinishUpdateCheck.
        if (!cancelled->load())
            winui::PostCopy(window, wm::WM_APP_UPDATE_CHECKED, 0,
                            std::make_unique<UpdateChecked>(UpdateChecked{generation, newer, remote}));
        if (SUCCEEDED(com)) CoUninitialize();
    }).detach();
}

void SysTrayIcon::CancelUpdateCheck() {
    if (m_checkCancelled) m_checkCancelled->store(true);
    m_checkCancelled.reset();
    // The timer is killed only when a check is pending and the window exists, since the destructor
    // also calls this.
    if (m_pendingCheck != 0 && Handle()) KillTimer(Handle(), kUpdateTimer);
    m_pendingCheck = 0;
}

void SysTrayIcon::FinishUpdateCheck(unsigned generation, bool newer, const std::wstring& remote) {
    // Generation 0 means no check is pending. If check 5 times out it finishes as not newer and
    // m_pendingCheck drops to 0, so its late answer is dropped.
    if (generation == 0 || generation != m_pendingCheck) return;
    CancelUpdateCheck();
    // The state may have changed since the check began; no balloon is shown when not attached.
    if (m_attachState != 0 || !m_data) return;
    if (newer)
        m_data->SetBalloon(L"Kelvarin v" + remote + L" is now available.");
    else if (CheckFirstTimeRun(false))
        m_data->SetBalloon(kStartedText);
    else
        return;  // no balloon: the icon stays as it was shown
    // Shown again with the balloon set, then cleared so later shows do not repeat it.
    m_icon.Show(m_data->Data());
    m_data->ClearBalloon();
}

void SysTrayIcon::StartAttachTimer() { SetTimer(Handle(), kAttachTimer, kAttachTimerMs, nullptr); }

void SysTrayIcon::EndAfterAccessDenied() {
    // Queued before the timer starts, so the boxes are busy at its first look.
    m_notices->Show(kAccessDeniedText, MB_ICONINFORMATION);
    // The end timer quits only once the boxes are idle.
    SetTimer(Handle(), kEndTimer, kEndCheckMs, nullptr);
}

void SysTrayIcon::OnAttachTimer() {
    // The timer keeps running while the status is neither attached nor refused, -1 included.
    const int status = m_attachCheck();
    if (status == apiAttachSuccess) {
        KillTimer(Handle(), kAttachTimer);
    } else if (status == apiAttachRefused) {
        KillTimer(Handle(), kAttachTimer);
        EndAfterAccessDenied();
    }
}

void SysTrayIcon::OpenHistory() {
    if (OpenWaits(m_updating)) return;  // the plug-in object is still being made
    if (m_attachState != 0) {
        seams::ShowMessageBox(Handle(), kNotAttachedText, L"", MB_OK);
        return;
    }
    // An empty list, unlike OpenConversation's single identity.
    plugin_state::WithPluginObject([](IPluginObject& object) { object.OpenHistory({}); });
}

void SysTrayIcon::OnTrayNotify(LPARAM mouse) {
    // Left click opens history and right click shows the menu; other mouse messages are ignored.
    if (mouse == WM_LBUTTONDOWN)
        OpenHistory();
    else if (mouse == WM_RBUTTONDOWN)
        ShowMenu();
}

void SysTrayIcon::ShowMenu() {
    POINT point{};
    GetCursorPos(&point);
    // The menu is made again if it is gone, and its commands are set anew on every show.
    if (!m_menu) m_menu = std::make_unique<PopupMenuTemplate>(m_module, OpenConversation);
    m_menu->SetCommand(tray_menu::kExit, [] { PostQuitMessage(0); });
    m_menu->SetCommand(tray_menu::kSendFeedback, SendFeedback);
    m_menu->SetCommand(tray_menu::kOpen, [this] { OpenHistory(); });
    m_coolMenu->RestoreAll();
    m_menu->Show(Handle(), point, m_userText, m_accountHandle);
}

/*
 * Binds the plug-in to the server library by loading it and asking its exported factory for the
 * root object, then follows the first online account. Two sinks turn account and root events into
 * messages posted to the tray window. The tray's handlers call back into AttachmentStatus and
 * OnChangeOnlineStatus on the window's own thread. The followed account is kept in plugin_state
 * and swapped there by FollowAccount and DropAccount. Each attached or unavailable status runs
 * StartAttachCheck, which either starts the attach timer or ends the plug-in when access is
 * refused.
 */
#include "SkypeEventHandler.h"

#include <memory>

#include "BStr.h"
#include "EventDispids.h"
#include "ModulePath.h"
#include "PluginState.h"
#include "PostedCopy.h"
#include "Trace.h"
#include "WindowMessages.h"

namespace {

using DllGetClassObjectWithoutRegFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

constexpr LONG kAttachProtocol = 8;

// Each map sends one event dispid to a TrayPoster member: the account sink handles only
// AttachmentStatus, and the root sink handles only OnChangeOnlineStatus.
const winlib::SinkMapEntry<TrayPoster> kAccountSinkMap[] = {
    winlib::SinkEntry<&TrayPoster::OnAttachmentStatus>(skype_events::AttachmentStatus),
};
const winlib::SinkMapEntry<TrayPoster> kRootSinkMap[] = {
    winlib::SinkEntry<&TrayPoster::OnChangeOnlineStatus>(skype_coll_events::OnChangeOnlineStatus),
};

std::wstring CurrentUserHandle(ISkype* account) {
    winlib::BStr handle;
    // A failing call gives an empty handle rather than an error.
    if (FAILED(account->get_CurrentUserHandle(handle.Out()))) return {};
    return handle.Str();
}

}  // namespace

void TrayPoster::OnAttachmentStatus(BSTR, long status) {
    // Only the status travels, in wParam; the handle is not posted, so the tray's handler passes
    // an empty string.
    if (HWND target = window.load()) PostMessageW(target, wm::WM_APP_ATTACHMENT_STATUS, static_cast<WPARAM>(status), 0);
}

void TrayPoster::OnChangeOnlineStatus(BSTR handle, long status) {
    HWND target = window.load();
    if (!target) return;
    // The handle cannot fit in a message parameter, so it goes to the window as a heap object
    // through PostCopy and is taken back with TakePostedCopy.
    auto event = std::make_unique<OnlineStatusEvent>();
    // Copied before posting because an in-parameter BSTR belongs to the caller and is valid only
    // during this call.
    event->handle = winlib::BStr::CopyOf(handle).Str();
    event->status = status;
    winui::PostCopy(target, wm::WM_APP_ONLINE_STATUS, 0, std::move(event));
}

std::wstring DefaultServerPath() {
    std::wstring path = GetProgramPath();
    // Without a program path the result is empty, and Bind then does nothing.
    if (path.empty()) return {};
    RemoveFileName(path);
    return path + L"Relvabind.dll";
}

SkypeEventHandler::SkypeEventHandler(SysTrayIcon& tray, const std::wstring& serverPath) : m_tray(tray) {
    m_accountSink = winlib::MakeObject<PostingSink<&DIID__ISkypeEvents>>(kAccountSinkMap);
    m_rootSink = winlib::MakeObject<PostingSink<&DIID__ISkypeCollEvents>>(kRootSinkMap);
    // The window is set before Bind advises the sinks, so any event that arrives from then on has
    // a target.
    if (m_accountSink) m_accountSink->window.store(tray.Window());
    if (m_rootSink) m_rootSink->window.store(tray.Window());
    // Registered before Bind so that posted events handled by the tray reach this object.
    m_tray.SetAttachmentEvents(this);
    Bind(serverPath);
}

void SkypeEventHandler::Bind(const std::wstring& serverPath) {
    // By full path only: a library of that name elsewhere on the search path
    // (the current folder, say) is never taken.
    if (serverPath.empty()) return;
    // LOAD_WITH_ALTERED_SEARCH_PATH makes the library's own dependencies be looked up from its
    // folder first.
    m_server = LoadLibraryExW(serverPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Returns before m_root is set leave Bound() false, and the loaded module stays loaded even
    // when its export is missing.
    if (!m_server) return;
    auto getObject = reinterpret_cast<DllGetClassObjectWithoutRegFn>(
        reinterpret_cast<void*>(GetProcAddress(m_server, "DllGetClassObjectWithoutReg")));
    if (!getObject) return;
    winlib::ComPtr<IPellimor> root;
    if (FAILED(getObject(CLSID_Pellimor, IID_IPellimor, reinterpret_cast<void**>(root.Out()))) || !root) return;
    m_root = root;
    // Clears any followed account in the shared state before a new one is followed.
    plugin_state::ExchangeFollowedAccount(nullptr);
    winlib::ComPtr<ISkype> account;
    if (FAILED(m_root->get_FirstOnlineSkype(account.Out()))) return;
    KV_TRACE_POINT("SkypeEventHandler::SkypeEventHandler");
    // The root sink is advised even when no account is online, so a later OnChangeOnlineStatus can
    // follow one.
    if (m_rootSink) m_rootSink->Advise(m_root.Get());
    if (!account) return;
    FollowAccount(account);
    // Treated as an attach success at once, which sets the tray icon and may make the plug-in
    // object before any posted event arrives.
    AttachmentStatus(CurrentUserHandle(account.Get()), apiAttachSuccess);
    StartAttachCheck();
}

SkypeEventHandler::~SkypeEventHandler() {
    DropAccount();
    if (m_rootSink) {
        if (m_root) m_rootSink->Unadvise(m_root.Get());
        // With the window cleared, a late event from a server thread posts nothing.
        m_rootSink->window.store(nullptr);
        m_rootSink->Detach();
    }
    if (m_accountSink) {
        m_accountSink->window.store(nullptr);
        m_accountSink->Detach();
    }
    m_root = nullptr;
    m_tray.SetAttachmentEvents(nullptr);
}

void SkypeEventHandler::FollowAccount(winlib::ComPtr<ISkype> account) {
    plugin_state::ExchangeFollowedAccount(account);
    if (m_accountSink) m_accountSink->Advise(account.Get());
}

void SkypeEventHandler::DropAccount() {
    winlib::ComPtr<ISkype> account = plugin_state::ExchangeFollowedAccount(nullptr);
    // Unadvised only when the sink was advised, and a second drop finds no account, so it does
    // nothing.
    if (account && m_accountSink && m_accountSink->IsAdvised()) m_accountSink->Unadvise(account.Get());
}

void SkypeEventHandler::AttachmentStatus(const std::wstring&, long status) {
    KV_TRACE_POINT("SkypeEventHandler::AttachmentStatus");
    switch (status) {
        case apiAttachSuccess:
        case apiAttachAvailable: {
            winlib::ComPtr<ISkype> account = plugin_state::FollowedAccount();
            if (!account) return;
            winlib::ComPtr<IUser> user;
            winlib::BStr userHandle;
            // A failing member ends this event; the next one is handled anew.
            if (FAILED(account->get_CurrentUser(user.Out())) || !user) return;
            if (FAILED(user->get_Handle(userHandle.Out()))) return;
            // State 0 tells the tray the account is attached; UpdateIcon makes the plug-in object
            // when there is none.
            m_tray.UpdateIcon(0, userHandle.Str(), account.Get());
            StartAttachCheck();
            break;
        }
        case apiAttachNotAvailable:
            // State 1, with no user and no account, makes the tray forget the recent groups and
            // delete the plug-in object.
            m_tray.UpdateIcon(1, L"", nullptr);
            StartAttachCheck();
            break;
        case apiAttachRefused:
            m_tray.EndAfterAccessDenied();
            break;
        default:
            break;
    }
    // Available is recorded as success, and other statuses are stored as they come. An early
    // return above skips this line and leaves the previous status.
    m_lastStatus.store(status == apiAttachAvailable ? static_cast<long>(apiAttachSuccess) : status);
}

void SkypeEventHandler::OnChangeOnlineStatus(const std::wstring& handle, long status) {
    KV_TRACE_POINT("SkypeEventHandler::OnChangeOnlineStatus");
    winlib::ComPtr<ISkype> followed = plugin_state::FollowedAccount();
    // A newly online account is followed only when none is followed yet; the root is asked for it
    // because the event carries only a handle.
    if (status == apiAttachAvailable && !followed) {
        if (!m_root) return;
        winlib::ComPtr<ISkype> account;
        if (FAILED(m_root->get_FirstOnlineSkype(account.Out())) || !account) return;
        FollowAccount(account);
        AttachmentStatus(handle, apiAttachSuccess);
    } else if (status == apiAttachNotAvailable && followed) {
        winlib::BStr current;
        if (FAILED(followed->get_CurrentUserHandle(current.Out()))) return;
        if (current.View() != handle) return;  // another account, or another letter case
        DropAccount();
        AttachmentStatus(handle, apiAttachNotAvailable);
    }
}

int SkypeEventHandler::CheckAttachment() {
    winlib::ComPtr<ISkype> account = plugin_state::FollowedAccount();
    if (!account) return -1;
    TAttachmentStatus status;
    // Any failure also gives -1, which is neither attached nor refused, so callers keep going.
    if (FAILED(account->get_AttachmentStatus(&status))) return -1;
    if (status != apiAttachSuccess) {
        // May raise AttachmentStatus on this very thread; its sink posts it
        // like any other.
        if (FAILED(account->Attach(kAttachProtocol, VARIANT_FALSE))) return -1;
        if (FAILED(account->get_AttachmentStatus(&status))) return -1;
    }
    // The status after the attempt is returned even when the account is still not attached.
    return status;
}

void SkypeEventHandler::StartAttachCheck() {
    const auto& check = m_tray.GetAttachCheck();
    // Without a check, neither the timer nor the end is started from here.
    if (!check) return;
    const int status = check();
    if (status == apiAttachSuccess) {
        // The timer's handler runs the check again and stops once it sees attached or refused.
        m_tray.StartAttachTimer();
    } else if (status == apiAttachRefused) {
        m_tray.EndAfterAccessDenied();
    }
}

#include "Quennel.h"

#include <algorithm>
#include <comdef.h>

#include "BStr.h"
#include "HistoryNotices.h"
#include "Nardwell.h"
#include "PluginPaths.h"
#include "StorePaths.h"
#include "Trace.h"

namespace {

constexpr long kAttachNotAvailable = 3;
constexpr long kAttachAvailable = 4;

}  // namespace

Quennel::Quennel(ISkype* account, const QuennelEnvironment& environment)
    : m_account(account),
      m_environment(environment),
      m_notices(environment.notices ? environment.notices : std::make_shared<NoticeBoxes>()) {}

std::unique_ptr<Quennel> Quennel::Create(ISkype* account, const QuennelEnvironment& environment) {
    if (!account || !environment.port) return nullptr;
    std::unique_ptr<Quennel> object(new Quennel(account, environment));
    if (!object->Init()) return nullptr;  // the destructor undoes what Init did
    return object;
}

bool Quennel::Init() {
    KV_TRACE_POINT("Quennel::Init");
    // Only a successful initialisation (S_OK or S_FALSE) is balanced later;
    // on a thread of the multithreaded apartment it fails and COM stays as it was.
    if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) m_comThread = GetCurrentThreadId();
    HearHistoryNotices();
    // Before the mirror runs: it may find the history damaged at once.
    m_damageWatch = std::make_unique<HistoryDamageWatch>(
        [this] {
            WithdrawNotices(m_closedStoreNotices);
            m_poster.Post([this] { ReloadHistoryWindow(); });
        },
        [this] { WithdrawNotices(m_unwritableNotices); },
        // What a refill brought back raises no new-message event: the open
        // window reads the history again.
        [this] { m_poster.Post([this] { ReloadHistoryWindow(); }); });
    TAttachmentStatus status = apiAttachUnknown;
    const bool attached = SUCCEEDED(m_account->get_AttachmentStatus(&status)) && status == apiAttachSuccess;
    if (attached) SetPaths();
    // Published (hooked, connected) only once the account mirrors messages.
    if (FAILED(m_account->StartSincMessage())) {
        PluginTraceRaw("StartSincMessage failed");
        return false;
    }
    m_dbEvents.Hook(this, &Quennel::OnDbLoaded);
    m_hooked = true;
    if (!attached) return true;
    EventsHandler::Setup setup;
    setup.account = m_account;
    setup.userHandle = CurrentUserHandle();
    setup.moduleFolder = m_environment.moduleFolder;
    setup.settingsFolder = m_settingsFolder;
    setup.port = m_environment.port;
    setup.dbEvents = &m_dbEvents;
    setup.onAttachment = [this](long status) {
        // On the server's thread: the work is done on the main thread.
        m_poster.Post([this, status] {
            if (status == kAttachAvailable) OnLogon();
            if (status == kAttachNotAvailable) OnAccountUnavailable();
        });
    };
    m_events = std::make_unique<EventsHandler>(std::move(setup));
    return true;
}

std::wstring Quennel::CurrentUserHandle() const {
    winlib::ComPtr<IUser> user;
    winlib::BStr handle;
    if (m_account && SUCCEEDED(m_account->get_CurrentUser(user.Out())) && user) user->get_Handle(handle.Out());
    return handle.Str();
}

void Quennel::SetPaths() {
    KV_TRACE_POINT("Quennel::SetPaths");
    winlib::BStr dbPath;
    m_account->get_SkypeDbPath(dbPath.Out());
    const PluginPaths paths = SettlePluginPaths(dbPath.Str(), CurrentUserHandle());
    m_settingsFolder = paths.settingsFolder;
    if (paths.logging) {
        SetTraceEnabled(true);
        if (m_environment.logs) m_environment.logs->Redirect(m_settingsFolder);
    }
    // Told by the boxes' thread: attaching the account goes on meanwhile.
    CheckSqliteLibrary(m_environment.moduleFolder, [notices = m_notices](const std::wstring& text) {
        notices->Show(text, MB_OK);
    });
    SetDbPath(paths.dbPath);
    SetMessengerDbPath(dbPath.Str());
    m_account->AddRef();  // LoadNardwell takes a reference over
    try {
        LoadNardwell(m_account.Get());
    } catch (const _com_error& error) {
        // The account's main.db could not be read (damaged, or held by the
        // messenger): the history is ours and stays open; only the
        // conversations' names from the messenger are not refreshed.
        PluginTraceW(L"The account's conversations could not be read (0x%08lx)",
                     static_cast<unsigned long>(error.Error()));
    }
    m_storeOpen = true;
    if (!IsHistoryOpenPending()) WithdrawNotices(m_closedStoreNotices);
    if (m_damageWatch) m_damageWatch->StoreLoaded();  // an open left pending is retried
    KV_TRACE_POINT("Quennel::StoreOpened");
}

void Quennel::HearHistoryNotices() {
    SetHistoryNoticeSink([this, notices = m_notices](const HistoryNotice& notice) {
        // Any thread, perhaps inside the store's lock: the boxes only queue it,
        // and nothing here waits, since the object's end waits for a telling
        // in here before `this` goes (SetHistoryNoticeSink).
        if (notice.endsWhenOpened || notice.endsWhenWritten) {
            std::lock_guard<std::mutex> guard(m_endingNoticesLock);
            auto& ending = notice.endsWhenOpened ? m_closedStoreNotices : m_unwritableNotices;
            if (std::find(ending.begin(), ending.end(), notice.text) == ending.end()) ending.push_back(notice.text);
        }
        notices->Show(notice.text);
        if (notice.historyReplaced) m_poster.Post([this] { ReloadHistoryWindow(); });
    });
}

void Quennel::WithdrawNotices(std::vector<std::wstring>& shown) {
    std::vector<std::wstring> texts;
    {
        std::lock_guard<std::mutex> guard(m_endingNoticesLock);
        texts.swap(shown);
    }
    for (const std::wstring& text : texts) m_notices->Withdraw(text);
}

void Quennel::ReloadHistoryWindow() {
    if (m_events) m_events->ReadHistoryAfresh();
}

void Quennel::OnDbLoaded(void* self, bool force) {
    auto* object = static_cast<Quennel*>(self);
    if (object->m_environment.onDbLoaded) object->m_environment.onDbLoaded(force);
}

void Quennel::OpenHistory(const std::vector<std::wstring>& users) {
    if (m_events) m_events->OpenHistory(users);
}

void Quennel::CloseHistory() {
    if (m_events) m_events->CloseHistoryWindow();
}

void Quennel::OnLogon() {
    KV_TRACE_POINT("Quennel::OnLogon");
    if (m_shutDown || !m_account) return;
    if (m_events) m_events->SetUserHandle(CurrentUserHandle());
    SetPaths();
    ReloadHistoryWindow();
}

void Quennel::OnAccountUnavailable() {
    KV_TRACE_POINT("Quennel::OnAccountUnavailable");
    if (m_events) {
        m_events->Port().ReloadData(HistoryWindowPort::Reload::Conversations);
        m_events->CloseHistoryWindow();
    }
    // The window has closed: nothing reads the store any more.
    UnLoadNardwell();
    m_storeOpen = false;
}

void Quennel::Shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    KV_TRACE_POINT("Quennel::Shutdown");
    // The event sink goes first: it closes the window, which may still read the store.
    m_events.reset();
    m_damageWatch.reset();
    // The store goes before the notice sink: its end stops a salvage under
    // way and waits for its thread. A salvage ending while no sink is
    // installed would show its box on that thread, and the shutdown would
    // wait until someone answered it. Until the store is closed, its tellings
    // only queue boxes here (the reload they post finds no window).
    if (m_storeOpen) UnLoadNardwell();
    m_storeOpen = false;
    SetHistoryNoticeSink({});  // returns once no telling is inside the object's sink
    m_account.Reset();
    if (m_comThread != 0 && m_comThread == GetCurrentThreadId()) CoUninitialize();
    m_comThread = 0;
    // The logs stay open: tracing may go on after the object is gone.
    if (m_environment.logs) m_environment.logs->Flush();
}

Quennel::~Quennel() {
    if (m_account && m_hooked) m_account->StopSincMessage();
    Shutdown();
    if (m_hooked) m_dbEvents.Unhook(this, &Quennel::OnDbLoaded);
}

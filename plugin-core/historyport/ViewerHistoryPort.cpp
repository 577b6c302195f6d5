#include "ViewerHistoryPort.h"

#include "HistoryCache.h"
#include "IniFile.h"
#include "PumpingWait.h"
#include "Trace.h"

namespace {

bool StillRunning(HANDLE thread) { return thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT; }

}  // namespace

ViewerHistoryPort::ViewerHistoryPort(ISkype* account, HistoryWindowCalls& window)
    : m_window(window), m_names(account) {}

ViewerHistoryPort::~ViewerHistoryPort() {
    UniqueHandle started;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        started = std::move(m_started);
    }
    // The caches go with this object: a window still showing them closes first.
    if (!StillRunning(started.Get())) return;
    m_window.RequestClose();
    winui::WaitPumping({started.Get()}, INFINITE);
}

void ViewerHistoryPort::SetServices(HistoryWindowServices services) { m_services = std::move(services); }

void ViewerHistoryPort::LoadCaches() {
    if (Cache()) return;
    // Nothing is locked while the names are read: a store transaction on
    // another thread may call this port.
    try {
        m_names.LoadNames();
    } catch (...) {
        PluginTraceRaw("The names of the history window could not be read");
    }
    IniFile settings(IniFile::ApplicationSettings, L"");
    m_flags.Load(settings);
    auto cache = std::make_unique<HistoryCache>(m_cacheNames);
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_cache) m_cache = std::move(cache);
}

HistoryCache* ViewerHistoryPort::Cache() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_cache.get();
}

HANDLE ViewerHistoryPort::Start(const ShowHistoryParams& params) {
    LoadCaches();
    HistoryWindowStart start;
    start.sqliteFolder = params.sqliteFolder;
    start.dbPath = params.dbPath;
    start.ownIdentity = params.userHandle;
    start.identities = params.users;
    start.names = &m_names;
    start.cache = Cache();
    start.flags = &m_flags;
    start.services = m_services;
    HANDLE thread = m_window.Start(start);
    if (!thread) return nullptr;
    UniqueHandle own;
    HANDLE copy = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0))
        own.Reset(copy);
    std::lock_guard<std::mutex> guard(m_lock);
    m_started = std::move(own);
    return thread;
}

void ViewerHistoryPort::Activate() { m_window.Activate(); }

void ViewerHistoryPort::SelectUsers(const std::vector<std::wstring>& users) { m_window.SelectUsers(users); }

void ViewerHistoryPort::AddConversations(const std::vector<int>& conversationIds) {
    // The cache hands the work to the window's thread while it has a window.
    if (HistoryCache* cache = Cache())
        for (int id : conversationIds) cache->AddConversation(id);
}

void ViewerHistoryPort::AddMessages(const std::vector<MessageRecord>& records) {
    // The window takes the event's messages together, so it lays its grid
    // out once for them; without a window the cached pages take them, for
    // the next window.
    if (m_window.AddMessages(records)) return;
    if (HistoryCache* cache = Cache()) cache->AddMessages(records);
}

void ViewerHistoryPort::ReloadData(Reload what) {
    switch (what) {
    case Reload::Names:
        // The name cache has a lock of its own; the users tree is left as it is.
        if (!Cache()) return;
        try {
            m_names.LoadNames();
        } catch (...) {
            PluginTraceRaw("The names of the history window could not be read again");
        }
        return;
    case Reload::Users:
        m_window.ReloadUsers();
        return;
    case Reload::Conversations:
        if (m_window.IsOpen() && m_window.ReloadConversations()) return;
        // No window took it (none is open, or one is closing): the next
        // window reads every conversation from the store, none from the
        // cache, which may hold rows of the file the store read before.
        if (HistoryCache* cache = Cache()) {
            cache->MissedReload();
            cache->ClearCache();
            cache->ReloadConversations();
        }
        return;
    }
}

void ViewerHistoryPort::RequestClose() { m_window.RequestClose(); }

#pragma once
#include <windows.h>

#include <memory>
#include <mutex>

#include "AllowHistoryFlags.h"
#include "CacheNames.h"
#include "HistoryWindowCalls.h"
#include "HistoryWindowPort.h"
#include "RelvabindLib.h"
#include "SkypeInfo.h"
#include "UniqueHandle.h"

class HistoryCache;

// The history window's port of one plug-in object. It owns what the window
// is started with for its account: the name cache, the history permissions
// and the message cache, which outlive every window it started (its
// destructor closes a window of its own that still runs). Calls reach the
// window through `window`; the message cache takes new conversations itself,
// and changes that come while no window is open or that a closing window
// refused.
class ViewerHistoryPort : public HistoryWindowPort {
public:
    // Keeps a reference of its own on the account (through the name cache).
    ViewerHistoryPort(ISkype* account, HistoryWindowCalls& window);
    ~ViewerHistoryPort() override;
    ViewerHistoryPort(const ViewerHistoryPort&) = delete;
    ViewerHistoryPort& operator=(const ViewerHistoryPort&) = delete;

    // What every window started from now on may run (Options, import,
    // export); set on the main thread before the first Start.
    void SetServices(HistoryWindowServices services);
    // Reads the names and permissions and makes the message cache, once the
    // history store is open; later calls do nothing. Start does it when
    // nothing did before.
    void LoadCaches();

    HANDLE Start(const ShowHistoryParams& params) override;
    void Activate() override;
    void SelectUsers(const std::vector<std::wstring>& users) override;
    void AddConversations(const std::vector<int>& conversationIds) override;
    void AddMessages(const std::vector<MessageRecord>& records) override;
    void ReloadData(Reload what) override;
    void RequestClose() override;

    SkypeInfo& Names() { return m_names; }
    AllowHistoryFlags& Flags() { return m_flags; }
    // Null until LoadCaches.
    HistoryCache* Cache() const;

private:
    HistoryWindowCalls& m_window;
    SkypeInfo m_names;
    SkypeInfoNames m_cacheNames{m_names};
    AllowHistoryFlags m_flags{m_names};
    HistoryWindowServices m_services;

    mutable std::mutex m_lock;  // guards m_cache (made once) and m_started
    std::unique_ptr<HistoryCache> m_cache;
    UniqueHandle m_started;  // the window thread this port started last
};

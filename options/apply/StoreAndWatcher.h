#pragma once
#include "ApplyOptions.h"
#include "ComPtr.h"
#include "RelvabindLib.h"

// The plug-in's one history store.
class PluginHistoryStore : public IHistoryStoreControl {
public:
    void Close() override;
    bool Open(const std::wstring& path) override;
    std::wstring Unusable(const std::wstring& path) override;
};

// The watcher of the followed account (none: nothing to stop).
class AccountDbWatcher : public IDbWatcherControl {
public:
    explicit AccountDbWatcher(ISkype* account) : m_account(account) {}
    void Stop() override;
    void Start() override;

private:
    winlib::ComPtr<ISkype> m_account;
};

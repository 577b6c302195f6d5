#include "StoreAndWatcher.h"

#include "HistoryConnection.h"
#include "Nardwell.h"
#include "StorePaths.h"

void PluginHistoryStore::Close() { UnLoadNardwell(); }

bool PluginHistoryStore::Open(const std::wstring& path) {
    SetDbPath(path);
    LoadNardwell(nullptr);
    return IsHistoryDbOpen();
}

void AccountDbWatcher::Stop() {
    if (m_account) m_account->StopDbWatcher();
}

void AccountDbWatcher::Start() {
    if (m_account) m_account->StartDbWatcher();
}

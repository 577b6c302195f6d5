#include "StoreAndWatcher.h"

#include "HistoryConnection.h"
#include "HistoryFileCheck.h"
#include "Nardwell.h"
#include "StorePaths.h"

void PluginHistoryStore::Close() { UnLoadNardwell(); }

bool PluginHistoryStore::Open(const std::wstring& path) {
    SetDbPath(path);
    LoadNardwell(nullptr);
    return IsHistoryDbOpen();
}

std::wstring PluginHistoryStore::Unusable(const std::wstring& path) {
    // Every page is read: a file found in another folder has never been
    // opened by this store.
    return CheckHistoryFileWithStoreLibrary(path, HistoryCheckDepth::Thorough).reason;
}

void AccountDbWatcher::Stop() {
    if (m_account) m_account->StopDbWatcher();
}

void AccountDbWatcher::Start() {
    if (m_account) m_account->StartDbWatcher();
}

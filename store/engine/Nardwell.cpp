#include "Nardwell.h"

#include <windows.h>

#include "ConversationDisplayNames.h"
#include "HistoryConnection.h"
#include "SchemaUpgrade.h"
#include "Seams.h"
#include "SkypeConversations.h"
#include "StorePaths.h"
#include "Trace.h"

void LoadNardwell(ISkype* account) {
    // The adapter owns the reference from here on, whatever happens below.
    SkypeConversations conversations(account);
    LoadNardwellWithConversations(account ? &conversations : nullptr);
}

void LoadNardwellWithConversations(MessengerConversations* account) {
    TracePoint("LoadNardwell", 140);
    const std::wstring dbPath = GetDbPath();
    PluginTraceW(L"Database path: %ls", dbPath.c_str());
    const std::wstring folder = GetSqliteFolder();
    OpenHistoryDb(dbPath, folder);
    if (IsHistoryDbOpen()) {
        UpgradeHistoryDb(folder);
        EnsureMessageIndexes(folder);
    } else
        seams::ShowMessageBox(nullptr, L"Init DB function failed.", L"Kelvarin", MB_OK);
    RefreshConversationDisplayNames(account);
}

void UnLoadNardwell() {
    TracePoint("UnLoadNardwell", 169);
    CloseHistoryDb();
}

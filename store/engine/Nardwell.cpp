#include "Nardwell.h"

#include <windows.h>

#include "ConversationDisplayNames.h"
#include "HistoryConnection.h"
#include "SchemaUpgrade.h"
#include "Seams.h"
#include "StorePaths.h"
#include "Trace.h"

void LoadNardwell(MessengerConversations* account) {
    TracePoint("LoadNardwell", 140);
    const std::wstring dbPath = GetDbPath();
    PluginTraceW(L"Database path: %ls", dbPath.c_str());
    const std::wstring folder = GetSqliteFolder();
    OpenHistoryDb(dbPath, folder);
    if (IsHistoryDbOpen())
        UpgradeHistoryDb(folder);
    else
        seams::ShowMessageBox(nullptr, L"Init DB function failed.", L"Kelvarin", MB_OK);
    RefreshConversationDisplayNames(account);
}

void UnLoadNardwell() {
    TracePoint("UnLoadNardwell", 169);
    CloseHistoryDb();
}

#pragma once
#include <functional>
#include <memory>

#include "HistoryWindowCalls.h"
#include "NoticeBoxes.h"
#include "PluginLogs.h"
#include "PluginObject.h"
#include "RelvabindLib.h"

// What the plug-in object of an account is made with besides the account.
struct PluginObjectParts {
    HistoryWindowCalls* window = nullptr;  // the history window its port drives
    PluginLogs* logs = nullptr;
    std::function<void(bool force)> onDbLoaded;
    // The folder that holds sqlite3.dll; empty: this module's own folder.
    std::wstring moduleFolder;
    // The boxes of the store's notices, kept by the tray; null: the object's own.
    std::shared_ptr<NoticeBoxes> notices;
};

// The plug-in object of an attached account with a history window port of
// its own (its name cache, permissions and message cache), which outlives
// the object's event sink: that sink closes the window through it. Null
// when the object cannot be made; never throws.
std::unique_ptr<IPluginObject> MakePluginObjectWithPort(ISkype* account, const PluginObjectParts& parts);

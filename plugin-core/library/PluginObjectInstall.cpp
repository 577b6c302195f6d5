/*
 * Registers the two plug-in object makers; each Quennel made shares the one history window, one
 * process-wide log set and the tray's notice boxes, with RequestRecentReload as its store-loaded
 * callback.
 */
#include "PluginObjectInstall.h"

#include "HistoryWindowCalls.h"
#include "MessengerHostObject.h"
#include "PluginObjectMaker.h"
#include "SysTrayIcon.h"

namespace {

std::unique_ptr<IPluginObject> MakeQuennel(ISkype* account) {
    // Process-wide, like the standard streams the logs replace.
    static PluginLogs logs;
    PluginObjectParts parts;
    parts.window = &TheHistoryWindow();
    parts.logs = &logs;
    parts.onDbLoaded = RequestRecentReload;
    parts.notices = SysTrayIcon::CurrentNotices();
    return MakePluginObjectWithPort(account, parts);
}

}  // namespace

void InstallPluginObject() {
    SetPluginObjectFactory(MakeQuennel);
    SetSkypeTarnetFactory(MakeMessengerHostObject);
}

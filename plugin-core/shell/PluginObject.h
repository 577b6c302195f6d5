#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ISkype;

// The small interface through which the tray reaches the plug-in object
// (the object that exists while the followed account is attached: settings,
// logs, the open history store, mirroring of messages, the messenger event
// sink). The tray makes it, asks it to open the history window, and deletes
// it, always on the tray window's thread and never under a lock.
class IPluginObject {
public:
    // Deleting the object shuts it down: the history store closes, the
    // account stops mirroring messages, an open history window closes.
    virtual ~IPluginObject() = default;
    // Opens the history window (or brings it forward) showing the
    // conversations with these identities; empty: all conversations.
    // Does nothing while the object has no event sink.
    virtual void OpenHistory(const std::vector<std::wstring>& identities) = 0;
    // Closes an open history window, which saves its settings, and waits
    // for it; the object stays.
    virtual void CloseHistory() = 0;
};

// Makes the plug-in object for an attached account (the account as the
// tray was given it; the factory adds its own reference when it keeps it).
// Null when the object cannot be made; it must not throw.
using PluginObjectFactory = std::function<std::unique_ptr<IPluginObject>(ISkype* account)>;

// The factory the tray uses. Until one is installed no plug-in object is
// made: the tray still shows the attached account's icon and menu.
void SetPluginObjectFactory(PluginObjectFactory factory);
std::unique_ptr<IPluginObject> MakePluginObject(ISkype* account);

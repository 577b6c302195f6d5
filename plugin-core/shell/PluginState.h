#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>

#include "ComPtr.h"
#include "PluginObject.h"
#include "RelvabindLib.h"

// The plug-in's process-wide state shared by the tray and the binding to
// the server, each item with one owner that writes it:
//   followed account   SkypeEventHandler (the account whose attachment the
//                      plug-in follows, null when none)
//   plug-in object     SysTrayIcon (made while that account is attached)
// Both are read and written only under the attach lock, which is re-entrant
// for its owner thread and guards nothing but these pointers: no server
// call, message box, wait or download happens while it is held. Owners
// take a copy under the lock and call through the copy after leaving it.
namespace plugin_state {

std::recursive_mutex& AttachLock();
using AttachGuard = std::lock_guard<std::recursive_mutex>;

winlib::ComPtr<ISkype> FollowedAccount();
// Answers the account held before.
winlib::ComPtr<ISkype> ExchangeFollowedAccount(winlib::ComPtr<ISkype> account);

// Whether a plug-in object exists.
bool HasPluginObject();
// Installs a new object (none may exist) or, with null, takes the current
// one out so the caller deletes it outside the lock.
std::unique_ptr<IPluginObject> ExchangePluginObject(std::unique_ptr<IPluginObject> object);
// Runs `action` with the plug-in object, if there is one. Only on the
// tray's thread, which alone makes and deletes it, so the object outlives
// the call; the lock is not held while the action runs.
void WithPluginObject(const std::function<void(IPluginObject&)>& action);

}  // namespace plugin_state

#pragma once
#include <string>

#include "UniqueHandle.h"

// Auto-reset events by which the plug-in and the server in one process tell
// each other about the history; the name holds the process id, so another
// process (another user's host) never sees them.
namespace process_events {

// "Local\KelvarinHistory<what>-<process id>".
std::wstring HistoryEventName(const wchar_t* what);
// The event, made when missing; the one who waits keeps it open.
UniqueHandle OpenProcessEvent(const std::wstring& name);
// Sets the event: true when someone in the process has it open; otherwise
// nobody hears it and it is lost.
bool RaiseProcessEvent(const std::wstring& name);

}  // namespace process_events

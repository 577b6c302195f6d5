#pragma once
#include <string>

#include "StopSyncEventName.h"
#include "UniqueHandle.h"

// The pause of the mirror: a named manual-reset event, signalled while
// synchronising is allowed. Every account object shares it by name, and the
// plug-in resets it while it imports all-time history.
namespace stop_sync_event {

// Opens the event, creating it (not signalled) when it does not exist yet.
UniqueHandle OpenOrCreate();

}  // namespace stop_sync_event

#pragma once
#include <string>

#include "UniqueHandle.h"

// The pause of the mirror: a named manual-reset event, signalled while
// synchronising is allowed. Every account object shares it by name, and the
// plug-in resets it while it imports all-time history.
namespace stop_sync_event {

inline constexpr const wchar_t* kName = L"Global\\KelvarinStopSinc";

// The name in use: kName unless a test chose another, so test programs that
// run side by side in one prefix do not pause each other.
std::wstring Name();
void SetNameForTests(std::wstring name);

// Opens the event, creating it (not signalled) when it does not exist yet.
UniqueHandle OpenOrCreate();

}  // namespace stop_sync_event

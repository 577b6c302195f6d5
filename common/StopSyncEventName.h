#pragma once
#include <string>

// The name of the mirror's pause event, shared by the server (which waits
// on it) and the plug-in (which resets it while it imports all-time
// history). A manual-reset event in the signed-in session's namespace
// (another user's programs neither see nor change it), signalled while
// synchronising is allowed.
namespace stop_sync_event {

inline constexpr const wchar_t* kName = L"Local\\KelvarinStopSinc";

// The name in use: kName unless a test chose another, so test programs that
// run side by side in one prefix do not pause each other.
std::wstring Name();
// An empty name restores kName.
void SetNameForTests(std::wstring name);

}  // namespace stop_sync_event

#pragma once
#include <string>

// Attempts ExecuteScript makes before it gives up.
inline constexpr int kScriptAttempts = 6;

// Runs a multi-statement script (lower-cased ASCII) on the history
// connection while holding DbCriticalSection. After every failed attempt it
// pauses, closes the connection and library and reopens them; up to
// kScriptAttempts attempts. Returns 0, or the code of the last failed attempt
// (21 with no connection to run on, nothing being reopened then).
int ExecuteScript(const std::wstring& script);

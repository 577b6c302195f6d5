#pragma once
#include <functional>
#include <memory>

#include "IIniFile.h"

class CHistoryWindow;

// Hooks for the history window's tests.
namespace history_window::testing {

// Windows started from now on read and write their settings here (null: the
// application settings file).
void SetSettingsOpener(std::function<std::unique_ptr<IIniFile>()> opener);
// Runs the work on the open window's thread, as another thread's call does;
// false when it was dropped (no window starting or open).
bool RunOnWindow(std::function<void(CHistoryWindow&)> work);

}  // namespace history_window::testing

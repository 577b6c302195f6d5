#pragma once
#include <windows.h>

#include "Run.h"

// The tray icon as a user meets it: its callback message opens the menu, keys
// choose in it.
namespace e2e {

// The host's hidden tray window, or null.
HWND TrayWindow();
// Right-clicks the icon and waits for the popup menu.
void OpenTrayMenu(Run& run);
// Escape; waits until the menu is gone.
void CloseTrayMenu(Run& run);
// Up from no selection reaches the last item; Enter chooses it.
void ChooseLastTrayMenuItem(Run& run);

}  // namespace e2e

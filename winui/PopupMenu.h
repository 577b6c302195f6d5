#pragma once
#include <windows.h>

#include <functional>

// The one place our windows show a popup menu. Tests install a chooser that
// picks the command instead of the menu's modal loop.
namespace winui {

// Answers the command chosen (0 for none) with TPM_RETURNCMD; without it the
// command goes to the owner as WM_COMMAND, and the answer is nonzero when
// one was chosen. The owner gets WM_INITMENUPOPUP first either way.
UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* exclude = nullptr);

// Gets the menu after the owner initialised it; answers the command, 0 for
// none. An empty chooser restores the real menu.
using PopupMenuChooser = std::function<UINT(HMENU menu, HWND owner)>;
void SetPopupMenuChooser(PopupMenuChooser chooser);

}  // namespace winui

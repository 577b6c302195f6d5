#pragma once
#include <windows.h>

#include <functional>

// The system colour dialog behind the palette's "More Colors..." item: fully
// open, any colour, starting from the given colour (none when it is 0). The
// 16 custom colours the user makes are kept for the life of the process.
// true with `colour` set on OK.
bool ChooseMoreColour(HWND owner, COLORREF& colour);

namespace seams {
// Called from the dialog's hook with its window on WM_INITDIALOG; a test
// ends the dialog from here. An empty handler restores the plain dialog.
void SetColourDialogHook(std::function<void(HWND dialog)> handler);
}  // namespace seams

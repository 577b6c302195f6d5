#pragma once
#include <windows.h>

namespace winui {

// The module that holds this code: the plug-in library when linked into it,
// the program when linked into an executable. Our window classes, dialog
// templates and resources belong to it.
HINSTANCE ThisModule();

}  // namespace winui

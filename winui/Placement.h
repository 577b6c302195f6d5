#pragma once
#include <windows.h>

// Window placement arithmetic, apart from any window so it is tested alone.
namespace winui {

// Top-left corner that centres `window` (its size matters) over `over`,
// moved back inside `workArea` where it would stick out (top-left first).
POINT CenteredPosition(const RECT& window, const RECT& over, const RECT& workArea);

}  // namespace winui

#pragma once
#include <windows.h>

// A 12 x 12 bitmap compatible with the device context: white, with the icon
// drawn over it at 12 x 12. For menu item images; the caller deletes it with
// DeleteObject. Null when the bitmap cannot be made.
HBITMAP IconToMenuBitmap(HICON icon, HDC deviceContext);

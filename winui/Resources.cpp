/*
 * Loads icons, strings, accelerator tables and menus from the given module, wrapping icons and
 * menus in holders that free them.
 */
#include "Resources.h"

namespace winui {

IconHandle LoadIconResource(HINSTANCE module, UINT id, int width, int height) {
    // LR_DEFAULTSIZE applies only when both sizes are zero; otherwise LoadImageW loads the icon at
    // exactly the size asked.
    const UINT flags = (width == 0 && height == 0) ? LR_DEFAULTSIZE : 0;
    return IconHandle(
        static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, width, height, flags)));
}

std::wstring LoadStringResource(HINSTANCE module, UINT id) {
    // With a zero length the call answers a pointer into the resource itself.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    // A missing entry gives zero, which becomes an empty string.
    if (length <= 0 || !text) return {};
    return std::wstring(text, static_cast<size_t>(length));
}

HACCEL LoadAcceleratorResource(HINSTANCE module, UINT id) { return LoadAcceleratorsW(module, MAKEINTRESOURCEW(id)); }

MenuHandle LoadMenuResource(HINSTANCE module, UINT id) { return MenuHandle(LoadMenuW(module, MAKEINTRESOURCEW(id))); }

}  // namespace winui

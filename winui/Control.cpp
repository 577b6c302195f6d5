/*
 * Creates child controls and reads window text. Create turns the RECT into position and size,
 * passes the control id in the HMENU slot as child windows require, and stores the handle in
 * m_window, which every other wrapper call uses.
 */
#include "Control.h"

namespace winui {

HWND Control::Create(const wchar_t* className, HWND parent, DWORD style, DWORD exStyle, const RECT* rect, UINT id,
                     const wchar_t* text) {
    // With no rect the control is created zero-sized at the parent's origin.
    const RECT none{0, 0, 0, 0};
    const RECT& r = rect ? *rect : none;
    m_window = CreateWindowExW(exStyle, className, text, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    return m_window;
}

std::wstring Control::Text() const { return WindowText(m_window); }

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // Both zero and an error give an empty string.
    if (length <= 0) return {};
    // One extra character for the terminator. The copied count may be smaller than the reported
    // length, so the string is trimmed to it.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

}  // namespace winui

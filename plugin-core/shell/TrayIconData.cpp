/*
 * Fills the tray icon's notification record once with its size, owner, id, flags and callback,
 * then cuts texts into its fixed-size fields and sets or clears the balloon.
 */
#include "TrayIconData.h"

#include <algorithm>
#include <cstring>

namespace {

template <size_t N>
void CopyCut(wchar_t (&field)[N], const std::wstring& text) {
    // N - 1 keeps room for the terminator: for N = 128 at most 127 characters are copied.
    const size_t length = std::min(text.size(), N - 1);
    std::wmemcpy(field, text.data(), length);
    field[length] = L'\0';
}

}  // namespace

TrayIconData::TrayIconData(HWND window, UINT id, UINT callbackMessage, HICON icon) {
    std::memset(&m_data, 0, sizeof m_data);
    m_data.cbSize = kSize;
    m_data.hWnd = window;
    m_data.uID = id;
    m_data.uFlags = kFlags;
    m_data.uCallbackMessage = callbackMessage;
    m_data.hIcon = icon;
}

void TrayIconData::SetTooltip(const std::wstring& text) { CopyCut(m_data.szTip, text); }

void TrayIconData::SetBalloon(const std::wstring& text) {
    CopyCut(m_data.szInfo, text);
    m_data.dwInfoFlags = NIIF_INFO;
}

void TrayIconData::ClearBalloon() {
    m_data.szInfo[0] = L'\0';
    m_data.dwInfoFlags = 0;
}

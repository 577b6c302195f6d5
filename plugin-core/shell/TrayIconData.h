#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>

// The notification-area record of the tray icon. It is the version-2 layout
// (it ends with the balloon fields), whose size on x64 is 952 bytes: with a
// smaller size the shell reads only the oldest fields and shows no balloon.
// Texts are cut to their fields: the tooltip to 127 characters, the balloon
// text to 255. The balloon title is never set.
class TrayIconData {
public:
    static constexpr DWORD kSize = NOTIFYICONDATAW_V2_SIZE;
    static constexpr UINT kFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;

    TrayIconData(HWND window, UINT id, UINT callbackMessage, HICON icon);

    void SetIcon(HICON icon) { m_data.hIcon = icon; }
    void SetTooltip(const std::wstring& text);
    // An information balloon with the text.
    void SetBalloon(const std::wstring& text);
    // No balloon: the text is emptied too, so the next update cannot show an
    // old one again.
    void ClearBalloon();

    const NOTIFYICONDATAW& Data() const { return m_data; }

private:
    NOTIFYICONDATAW m_data;
};

static_assert(TrayIconData::kSize == 952, "the x64 version-2 layout");

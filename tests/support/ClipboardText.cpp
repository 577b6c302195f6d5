/*
 * Reads the clipboard's Unicode text. Opening is retried every 10 ms for up to about five seconds,
 * because another program may hold the clipboard open briefly.
 */
#include "ClipboardText.h"

#include <windows.h>

namespace testsupport {

std::optional<std::wstring> ClipboardText() {
    bool open = false;
    for (int waited = 0; !(open = OpenClipboard(nullptr) != FALSE) && waited < 5000; waited += 10) Sleep(10);
    if (!open) return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // If the lock fails, the result stays empty, but the clipboard is still closed.
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = std::wstring(chars);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace testsupport

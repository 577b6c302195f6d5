#pragma once
#include <windows.h>

#include <string>

// Replaces the clipboard's content with the text as CF_UNICODETEXT, the
// given window as owner. False when the clipboard stays held by another
// program (for about half a second) or the text cannot be placed; the
// clipboard is closed again in every case.
bool CopyTextToClipboard(const std::wstring& text, HWND owner);

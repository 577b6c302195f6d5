#pragma once
// The plug-in library's own version: its version resource and the update
// check both read it from here. Plain definitions only, so the resource
// compiler can include this file too.
#define KELVARIN_VERSION_MAJOR 2
#define KELVARIN_VERSION_MINOR 1
#define KELVARIN_VERSION_PATCH 0
#define KELVARIN_VERSION_BUILD 1123
#define KELVARIN_VERSION_TEXT "2.1.0.1123"

#ifndef RC_INVOKED
inline constexpr wchar_t kPluginVersionText[] = L"" KELVARIN_VERSION_TEXT;
#endif

#pragma once
// The product's one version: the plug-in library's version resource, the
// update check and the About box all read it from here. Plain definitions
// only, so the resource compiler can include this file too.
#define KELVARIN_VERSION_MAJOR 2
#define KELVARIN_VERSION_MINOR 1
#define KELVARIN_VERSION_PATCH 0
#define KELVARIN_VERSION_BUILD 1123
#define KELVARIN_VERSION_TEXT "2.1.0.1123"

#ifndef RC_INVOKED
inline constexpr wchar_t kProductVersionText[] = L"" KELVARIN_VERSION_TEXT;
#endif

#pragma once
#include <windows.h>

#include <string>

// The account switcher's choice of account, kept in the current user's
// registry: HKCU\Software\Vornel\Kelvarin\CommonSettings, "FavoriteProfile".
namespace favorite_profile {

inline constexpr const wchar_t* kKey = L"Software\\Vornel\\Kelvarin";
inline constexpr const wchar_t* kSubkey = L"CommonSettings";
inline constexpr const wchar_t* kValue = L"FavoriteProfile";
inline constexpr DWORD kMaxChars = 1024;  // terminating zero included

// Opens (creating when missing) the settings key; the registry's error code.
LONG OpenSettingsKey(HKEY& settings);

// The stored favourite; false when it is missing, not a string, too long,
// not zero-terminated, or the key cannot be opened.
bool ReadFavoriteProfile(std::wstring& text);

// Stores the favourite as REG_SZ (an empty name for "no favourite"); false
// when the key cannot be opened or the value not written.
bool WriteFavoriteProfile(const std::wstring& text);

}  // namespace favorite_profile

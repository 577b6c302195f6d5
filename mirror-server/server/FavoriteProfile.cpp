#include "FavoriteProfile.h"

#include <vector>

namespace favorite_profile {
namespace {

constexpr REGSAM kRights = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

class KeyHolder {
public:
    ~KeyHolder() {
        if (key) RegCloseKey(key);
    }
    HKEY key = nullptr;
};

LONG OpenOrCreate(HKEY parent, const wchar_t* name, HKEY& key) {
    LONG rc = RegOpenKeyExW(parent, name, 0, kRights, &key);
    if (rc == ERROR_SUCCESS) return rc;
    return RegCreateKeyExW(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, kRights, nullptr, &key, nullptr);
}

}  // namespace

LONG OpenSettingsKey(HKEY& settings) {
    settings = nullptr;
    KeyHolder product;
    LONG rc = OpenOrCreate(HKEY_CURRENT_USER, kKey, product.key);
    if (rc != ERROR_SUCCESS) return rc;
    return OpenOrCreate(product.key, kSubkey, settings);
}

bool ReadFavoriteProfile(std::wstring& text) {
    KeyHolder settings;
    if (OpenSettingsKey(settings.key) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(settings.key, kValue, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return false;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || bytes >= kMaxChars * sizeof(wchar_t)) return false;
    std::vector<wchar_t> buffer(kMaxChars, L'\0');
    DWORD read = bytes;
    if (RegQueryValueExW(settings.key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &read) !=
        ERROR_SUCCESS)
        return false;
    if (read % sizeof(wchar_t) != 0 || read < sizeof(wchar_t) || buffer[read / sizeof(wchar_t) - 1] != L'\0')
        return false;
    text.assign(buffer.data());
    return true;
}

bool WriteFavoriteProfile(const std::wstring& text) {
    // Longer names would not be read back.
    if (text.size() + 1 >= kMaxChars) return false;
    KeyHolder settings;
    if (OpenSettingsKey(settings.key) != ERROR_SUCCESS) return false;
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(settings.key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) ==
           ERROR_SUCCESS;
}

}  // namespace favorite_profile

/*
 * Decides whether a newer version is published. It downloads the update text, takes the version
 * between the first update tags, and compares it with the library's own version. The settings
 * overload only looks up the address first.
 */
#include "CheckForUpdate.h"

#include "DownloadText.h"
#include "ProductVersion.h"
#include "SettingsKeys.h"
#include "VersionCompare.h"

namespace {

constexpr char kOpenTag[] = "<Update_Version>";
constexpr char kCloseTag[] = "</Update_Version>";

}  // namespace

std::optional<std::string> ExtractUpdateVersion(const std::string& text) {
    const size_t open = text.find(kOpenTag);
    const size_t close = text.find(kCloseTag);
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    // sizeof counts the closing null, hence the -1, so `begin` is the first character after
    // "<Update_Version>".
    const size_t begin = open + sizeof kOpenTag - 1;
    // In "</Update_Version>x<Update_Version>2.5", close is 0 and begin is 34, so the result is
    // "2.5".
    if (close < begin) return text.substr(begin);
    return text.substr(begin, close - begin);
}

std::wstring UpdateInfoAddress(IIniFile& settings) {
    return settings.GetString(settings::Update::Section, settings::Update::UpdateInfoUrl,
                              settings::Update::UpdateInfoUrlDefault);
}

bool CheckForUpdate(std::wstring& remote, const std::wstring& address, const DownloadStop& stop) {
    std::string text;
    if (!DownloadText(address, text, stop)) return false;
    const auto version = ExtractUpdateVersion(text);
    if (!version) return false;
    // Only a version text goes on: it is shown in the balloon.
    const std::wstring wide(version->begin(), version->end());
    // The widening copies each byte as it is. IsNewerVersion accepts only digits and dots, so
    // anything else ends here with `remote` unchanged.
    if (!IsNewerVersion(wide, kProductVersionText)) return false;
    remote = wide;
    return true;
}

bool CheckForUpdate(std::wstring& remote, IIniFile& settings) {
    // Uses the default stop, so this download runs until it finishes or fails.
    return CheckForUpdate(remote, UpdateInfoAddress(settings));
}

#include "SettingsFiles.h"

#include "IniFile2.h"

SettingsFiles::SettingsFiles(std::wstring baseFolder) : m_baseFolder(std::move(baseFolder)) {
    m_pluginSettingsPath = m_baseFolder + L"Kelvarin" + L"\\" + L"PluginSettings.ini";
    // The stored folder ends with a backslash, so nothing goes in between;
    // without a stored folder the bare file name is searched in the
    // Windows folder, as the private-profile functions do.
    IniFile2 pluginSettings(m_pluginSettingsPath);
    m_historySettingsPath =
        pluginSettings.GetString(L"HistoryApplication", L"SettingsPath", L"") + L"HistoryApplicationSettings.ini";
}

std::wstring SettingsFiles::ReadValue(const std::wstring& section, const std::wstring& key,
                                      const std::wstring& defaultValue) const {
    IniFile2 historySettings(m_historySettingsPath);
    std::wstring value = historySettings.GetString(section, key, L"");
    return value.empty() ? defaultValue : value;
}

std::wstring FolderOfFile(const std::wstring& path) {
    const auto slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring FindHistoryDatabaseFolder(const std::wstring& mainDbPath) {
    return SettingsFiles(FolderOfFile(mainDbPath)).ReadValue(L"DB", L"Path", L"");
}

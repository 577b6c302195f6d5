#pragma once
#include <string>

// The plug-in's two settings files as the server finds them from an
// account's folder: PluginSettings.ini in the "Kelvarin" folder beside
// main.db names the folder of HistoryApplicationSettings.ini.
class SettingsFiles {
public:
    // baseFolder ends with a backslash; PluginSettings.ini is read here.
    explicit SettingsFiles(std::wstring baseFolder);

    // The value from HistoryApplicationSettings.ini, or defaultValue when
    // it is missing or empty.
    std::wstring ReadValue(const std::wstring& section, const std::wstring& key,
                           const std::wstring& defaultValue) const;

    const std::wstring& BaseFolder() const { return m_baseFolder; }
    const std::wstring& PluginSettingsPath() const { return m_pluginSettingsPath; }
    const std::wstring& HistorySettingsPath() const { return m_historySettingsPath; }

private:
    std::wstring m_baseFolder;
    std::wstring m_pluginSettingsPath;
    std::wstring m_historySettingsPath;
};

// The path up to and including its last backslash; empty when it has none.
std::wstring FolderOfFile(const std::wstring& path);

// The folder of the history database for the account whose main.db is at
// mainDbPath: "Path" of section "DB", ending with a backslash, or empty when
// no setting names one. The caller appends "tovralin.db".
std::wstring FindHistoryDatabaseFolder(const std::wstring& mainDbPath);

#pragma once
#include <string>

#include "IIniFile.h"

// One of the plug-in's two settings files, chosen by kind:
//   0  PluginSettings.ini, which only names the settings folder. A non-empty
//      folder (ending with a separator) fixes where it is for the whole
//      process; an empty folder takes the remembered one, or the plug-in's
//      own folder when none was given yet.
//   1  HistoryApplicationSettings.ini in the folder that PluginSettings.ini
//      names (the plug-in's own folder while it names none).
// Any other kind has no file: reads give the default, writes do nothing.
// Every call goes straight to the file, so a fresh object sees every earlier
// write of any thread or process.
class IniFile : public IIniFile {
public:
    enum Kind { PluginSettings = 0, ApplicationSettings = 1 };

    IniFile(int kind, const std::wstring& folder);

    // At most 9999 characters of the value; the default when the file,
    // section or key is missing.
    std::wstring GetString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& defaultValue) override;
    // Stores the value and flushes the file to disk. Non-zero when the value
    // was written. A file that does not exist yet is created as UTF-16 so
    // that any text survives.
    int WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value) override;
    // Removes the whole section and flushes. Non-zero unless the file could
    // not be written; a missing section leaves the file as it was.
    int DeleteSection(const std::wstring& section) override;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

// Forgets the remembered PluginSettings.ini, as in a freshly loaded library.
// For tests.
void ForgetPluginSettingsPath();

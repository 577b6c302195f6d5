/*
 * Works out where the plug-in keeps its settings and history for one account, and brings the two
 * settings files up to date along the way. The account's settings folder comes from the folder of
 * the messenger database path, or from %APPDATA% when that path has no folder. A SettingsPath
 * stored in the plug-in settings replaces that folder. The application settings are read only
 * after that, and give the logging switch and the history folder; the folder is written back in
 * its reduced form and the history file name is appended to it.
 */
#include "PluginPaths.h"

#include <windows.h>

#include "IniFile.h"
#include "ModulePath.h"
#include "NumberText.h"
#include "SettingsKeys.h"

namespace {

constexpr const wchar_t* kSettingsFolderName = L"Kelvarin";
constexpr const wchar_t* kHistoryFile = L"tovralin.db";

// Returns an empty string both when the variable is missing and when it does not fit. The buffer
// holds 32768 characters, the largest an environment variable can be. On success the call returns
// the length without the terminator, so the string is cut to that length; a larger result would be
// the size it needs.
std::wstring Variable(const wchar_t* name) {
    std::wstring value(32768, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

// A path with a separator keeps its folder, with the separator, for example "C:\A\me\main.db"
// gives "C:\A\me\". A bare file name falls back to "%APPDATA%\Skype\<handle>\". Both then get
// kSettingsFolderName and a trailing separator. CreateDirectoryW makes only the last level, and
// its failure (already there, parent missing) is ignored.
std::wstring AccountSettingsFolder(const std::wstring& accountDbPath, const std::wstring& userHandle) {
    std::wstring folder;
    if (accountDbPath.find_first_of(L"\\/") != std::wstring::npos) {
        folder = accountDbPath;
        RemoveFileName(folder);  // keeps a UNC share
    } else {
        folder = Variable(L"APPDATA") + L"\\Skype\\" + userHandle + L"\\";
    }
    folder += kSettingsFolderName;
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

// A stored file name is reduced to its folder.
std::wstring DatabaseFolder(std::wstring value) {
    // Only a name holding ".db" after the last separator is cut, keeping the separator: "S\old.db"
    // becomes "S\". "D:\a.dbx\sub" and "nofolder" come back unchanged.
    const std::size_t separator = value.find_last_of(L"\\/");
    if (separator != std::wstring::npos && value.find(L".db", separator + 1) != std::wstring::npos)
        value.resize(separator + 1);
    return value;
}

}  // namespace

// The settings folder must be final before the application settings are opened, because the stored
// SettingsPath decides which settings the rest of this reads.
PluginPaths SettlePluginPaths(const std::wstring& accountDbPath, const std::wstring& userHandle) {
    namespace keys = settings;
    PluginPaths paths;
    paths.settingsFolder = AccountSettingsFolder(accountDbPath, userHandle);

    IniFile bootstrap(IniFile::PluginSettings, paths.settingsFolder);
    const std::wstring stored =
        bootstrap.GetString(keys::HistoryApplication::Section, keys::HistoryApplication::SettingsPath, L"");
    // A stored value is taken as it stands and is not written back; only a missing one is stored.
    if (!stored.empty())
        paths.settingsFolder = stored;
    else
        bootstrap.WriteString(keys::HistoryApplication::Section, keys::HistoryApplication::SettingsPath,
                              paths.settingsFolder);

    IniFile application(IniFile::ApplicationSettings, L"");
    paths.logging = TextToBool(
        application.GetString(keys::Logging::Section, keys::Logging::LoggingInfo, keys::Logging::LoggingInfoDefault));
    // With no [DB] Path, the settings folder is the default, so it gets written. The file name is
    // appended without adding a separator: a stored "nofolder" gives "nofoldertovralin.db".
    const std::wstring folder =
        DatabaseFolder(application.GetString(keys::DB::Section, keys::DB::Path, paths.settingsFolder));
    application.WriteString(keys::DB::Section, keys::DB::Path, folder);
    paths.dbPath = folder + kHistoryFile;
    return paths;
}

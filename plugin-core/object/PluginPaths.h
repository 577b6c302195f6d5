#pragma once
#include <string>

// Where the plug-in object keeps its settings, logs and history for an
// account, settled from the account's messenger database path and the two
// settings files (which this also brings up to date).
struct PluginPaths {
    std::wstring settingsFolder;  // ends with a separator
    std::wstring dbPath;          // the history database file
    bool logging = false;         // "LoggingInfo" is on
};

// `accountDbPath`: the account's main.db; `userHandle`: its own user, used
// when the path has no folder (the folder below the messenger's folder in
// %APPDATA% is taken then). Creates the account's settings folder when it
// is missing; a stored "SettingsPath" wins over it and is not rewritten,
// while a missing one is stored. "[DB] Path" naming a .db file is reduced to
// its folder and written back.
PluginPaths SettlePluginPaths(const std::wstring& accountDbPath, const std::wstring& userHandle);

#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "FileOperations.h"
#include "IIniFile.h"

// The history store as the apply sees it: closed before its file moves and
// opened again wherever the file then is.
class IHistoryStoreControl {
public:
    virtual ~IHistoryStoreControl() = default;
    virtual void Close() = 0;
    // Makes `path` the database path and opens the store there; false when
    // it did not open.
    virtual bool Open(const std::wstring& path) = 0;
    // Why the database file at `path` cannot be used (it is damaged, no
    // history database, made by a newer Kelvarin, locked); empty when it can.
    virtual std::wstring Unusable(const std::wstring& path) = 0;
};

// The messenger server's watcher of the followed account, which writes new
// messages into the store and so must rest while the store is closed.
class IDbWatcherControl {
public:
    virtual ~IDbWatcherControl() = default;
    // Returns once the watcher thread has ended.
    virtual void Stop() = 0;
    virtual void Start() = 0;
};

// Yes (true) or No to a question about replacing an existing file.
using ReplaceAsker = std::function<bool(const std::wstring& question)>;

// 0 when nothing is at `path` (its status reads "file not found" or "path
// not found"), otherwise the asker's answer: 1 Yes, -1 No. Any other failure
// to read the status may hide a file, so it asks as well.
int AskReplaceIfExists(IFileOperations& files, const ReplaceAsker& ask, const std::wstring& question,
                       const std::wstring& path);

struct ApplyContext {
    IFileOperations& files;
    IHistoryStoreControl& store;
    IDbWatcherControl& watcher;
    ReplaceAsker ask;
    // PluginSettings.ini, which names the settings folder.
    IIniFile& pluginSettings;
    // The settings file the dialog made for this save, and its path.
    IIniFile& settings;
    std::wstring settingsPath;
    // A fresh settings file, wherever PluginSettings.ini names it now.
    std::function<std::unique_ptr<IIniFile>()> openSettings;
    // The current database path.
    std::wstring databasePath;
    // Message boxes are shown over this window (may be null).
    HWND owner = nullptr;
    // Receives the reload messages (may be null).
    HWND historyWindow = nullptr;
};

struct ApplyRequest {
    // The chosen folder ending with its separator; empty keeps the database
    // where it is.
    std::wstring folder;
    // The Import button was used while the dialog was open.
    bool imported = false;
};

// What the user answered: 0 nothing was asked, 1 Yes, -1 No.
struct ApplyAnswers {
    int database = 0;
    int settings = 0;
};

// Makes `request.folder` the home of the history database and the settings
// file. A database move runs with the watcher stopped and the store closed,
// and is kept only once the store is open at the new place and the settings
// name it; any failed step puts everything back, reopens the old database
// and shows "Could not move database file" with the reason. A settings file
// that cannot move stays where it is, naming the new database folder. Holds
// no lock of its own at any time: the watcher may need the store's lock to
// end. Finally sends the history window its reload messages when something
// was asked or the import ran. A database found in the new folder and kept
// (No) is checked first: one that cannot be used leaves everything as it was
// and says why, naming the file.
ApplyAnswers ApplyOptions(ApplyContext& context, const ApplyRequest& request);

// The six messages, in the order the history window needs them.
void SendReloadMessages(HWND historyWindow);

// The edit's text as a folder for ApplyRequest, or an error message for the
// user. Empty text keeps `currentFolder`; a relative folder, or one whose
// settings file path would pass 259 characters, is refused.
struct FolderChoice {
    std::wstring folder;
    std::wstring error;
};
FolderChoice CheckFolderText(const std::wstring& text, const std::wstring& currentFolder);

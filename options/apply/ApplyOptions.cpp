#include "ApplyOptions.h"

#include <cwctype>

#include "FileMove.h"
#include "Seams.h"
#include "SettingsKeys.h"
#include "SettingsValues.h"
#include "WindowMessages.h"

namespace {

constexpr wchar_t kDatabaseQuestion[] =
    L"There are already exists history database in this folder. Do you want to replace it?";
constexpr wchar_t kSettingsQuestion[] =
    L"There are already exists application settings in this folder. Do you want to replace it?";
constexpr std::size_t kMaxPath = 259;

bool SameFile(IFileOperations& files, const std::wstring& a, const std::wstring& b) {
    FileIdentity first, second;
    return files.Identify(a, first) == ERROR_SUCCESS && files.Identify(b, second) == ERROR_SUCCESS &&
           first == second;
}

void ShowError(HWND owner, const std::wstring& what, const std::wstring& reason, const std::wstring& where) {
    seams::ShowMessageBox(owner, what + L"\n\n" + reason + L"\n\n" + where, L"Error", MB_OK | MB_ICONERROR);
}

// Stops the watcher for its scope; it starts again on every way out.
class WatcherPause {
public:
    explicit WatcherPause(IDbWatcherControl& watcher) : m_watcher(watcher) { m_watcher.Stop(); }
    ~WatcherPause() { m_watcher.Start(); }
    WatcherPause(const WatcherPause&) = delete;
    WatcherPause& operator=(const WatcherPause&) = delete;

private:
    IDbWatcherControl& m_watcher;
};

// Closes the store for its scope. Unless kept at its new place, the store is
// open on the old database again when the scope ends.
class StoreSwitch {
public:
    StoreSwitch(IHistoryStoreControl& store, std::wstring oldPath) : m_store(store), m_oldPath(std::move(oldPath)) {
        m_store.Close();
    }
    ~StoreSwitch() {
        if (m_kept) return;
        m_store.Close();
        m_store.Open(m_oldPath);
    }
    StoreSwitch(const StoreSwitch&) = delete;
    StoreSwitch& operator=(const StoreSwitch&) = delete;

    bool OpenAt(const std::wstring& path) {
        if (m_store.Open(path)) return true;
        m_store.Close();
        return false;
    }
    // Closes the new place again before its file is moved back.
    void Leave() { m_store.Close(); }
    void Keep() { m_kept = true; }

private:
    IHistoryStoreControl& m_store;
    std::wstring m_oldPath;
    bool m_kept = false;
};

// Moves the store to `newPath` (moving the file there unless `moveFile` is
// false) and names its folder in the settings file. Empty on success, else
// why it failed, with everything as it was before.
std::wstring SwitchDatabase(ApplyContext& context, const std::wstring& newFolder, const std::wstring& newPath,
                            bool moveFile) {
    // Declared in this order so that, on a failure, the file moves back while
    // the store is closed, then the old database opens, then the watcher runs.
    WatcherPause pause(context.watcher);
    StoreSwitch store(context.store, context.databasePath);
    FileMove move(context.files, context.databasePath, newPath);
    if (moveFile) {
        const DWORD error = move.Run();
        if (error != ERROR_SUCCESS) return ErrorText(error);
    }
    if (!store.OpenAt(newPath)) return L"The history database in the new folder could not be opened.";
    if (!context.settings.WriteString(settings::DB::Section, settings::DB::Path, newFolder)) {
        store.Leave();
        return L"The settings file " + context.settingsPath + L" could not be written.";
    }
    move.Commit();
    store.Keep();
    return {};
}

}  // namespace

int AskReplaceIfExists(IFileOperations& files, const ReplaceAsker& ask, const std::wstring& question,
                       const std::wstring& path) {
    FileIdentity identity;
    const DWORD status = files.Identify(path, identity);
    if (status != ERROR_SUCCESS && IsNotFound(status)) return 0;
    return ask && ask(question) ? 1 : -1;
}

ApplyAnswers ApplyOptions(ApplyContext& context, const ApplyRequest& request) {
    ApplyAnswers answers;
    const std::wstring currentFolder =
        settings::DatabaseFolderFromPathSetting(context.databasePath);
    const std::wstring newFolder = request.folder.empty() ? currentFolder : request.folder;
    const std::wstring newDatabase = settings::HistoryDatabasePath(newFolder);
    context.files.CreateFolder(newFolder);  // a failure shows in the moves

    bool databaseMoved = true;
    if (newFolder == currentFolder) {
        context.settings.WriteString(settings::DB::Section, settings::DB::Path, newFolder);
    } else {
        bool moveFile = false;
        if (!SameFile(context.files, context.databasePath, newDatabase)) {
            answers.database = AskReplaceIfExists(context.files, context.ask, kDatabaseQuestion, newDatabase);
            moveFile = answers.database != -1;
        }
        // A file kept in the new folder is used as it is: one the store
        // cannot use would leave the history empty and new messages nowhere.
        const std::wstring unusable = moveFile ? std::wstring() : context.store.Unusable(newDatabase);
        if (!unusable.empty()) {
            databaseMoved = false;
            ShowError(context.owner, L"Could not use the history database in the new folder",
                      newDatabase + L" cannot be used: " + unusable + L".",
                      L"The history stays in " + context.databasePath + L".");
        } else if (const std::wstring failure = SwitchDatabase(context, newFolder, newDatabase, moveFile);
                   !failure.empty()) {
            databaseMoved = false;
            ShowError(context.owner, L"Could not move database file", failure,
                      L"The history stays in " + context.databasePath + L".");
        }
    }

    if (databaseMoved) {
        const std::wstring newSettings = newFolder + settings::kApplicationSettingsFile;
        bool settingsPathPending = true;
        if (newSettings != context.settingsPath && !SameFile(context.files, context.settingsPath, newSettings)) {
            answers.settings = AskReplaceIfExists(context.files, context.ask, kSettingsQuestion, newSettings);
            if (answers.settings == -1) {
                // The file found there is used; it has to name the database.
                context.pluginSettings.WriteString(settings::HistoryApplication::Section,
                                                   settings::HistoryApplication::SettingsPath, newFolder);
                if (auto found = context.openSettings())
                    found->WriteString(settings::DB::Section, settings::DB::Path, newFolder);
                settingsPathPending = false;  // written already
            } else {
                FileMove move(context.files, context.settingsPath, newSettings);
                DWORD error = move.Run();
                if (error == ERROR_SUCCESS &&
                    !context.pluginSettings.WriteString(settings::HistoryApplication::Section,
                                                        settings::HistoryApplication::SettingsPath, newFolder))
                    error = ERROR_WRITE_FAULT;
                if (error == ERROR_SUCCESS) {
                    move.Commit();
                } else {
                    move.Rollback();
                    ShowError(context.owner, L"Could not move application settings file", ErrorText(error),
                              L"The settings stay in " + context.settingsPath + L".");
                }
                settingsPathPending = false;  // written already, or staying
            }
        }
        if (settingsPathPending)
            context.pluginSettings.WriteString(settings::HistoryApplication::Section,
                                               settings::HistoryApplication::SettingsPath, newFolder);
    }

    if (answers.database != 0 || answers.settings != 0 || request.imported) SendReloadMessages(context.historyWindow);
    return answers;
}

void SendReloadMessages(HWND historyWindow) {
    if (!historyWindow) return;
    for (UINT message : {wm::WM_KEEP_CURRENT_CONVERSATION, wm::WM_CLEAR_CACHE, wm::WM_RELOAD_USERS,
                         wm::WM_UPDATE_HISTORY, wm::WM_AFTER_DELETE, wm::WM_ROWS_CHANGED})
        SendMessageW(historyWindow, message, 0, 0);
}

FolderChoice CheckFolderText(const std::wstring& text, const std::wstring& currentFolder) {
    if (text.empty()) return {currentFolder, {}};
    std::wstring folder = text;
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    const bool drive = text.size() >= 3 && std::iswalpha(text[0]) && text[1] == L':' &&
                       (text[2] == L'\\' || text[2] == L'/');
    const bool network = text.size() > 2 && text[0] == L'\\' && text[1] == L'\\';
    if (!drive && !network)
        return {{}, L"Please enter the full path of a folder, such as C:\\Kelvarin\\."};
    if (folder.size() + std::wstring(settings::kApplicationSettingsFile).size() > kMaxPath)
        return {{}, L"This folder's path is too long: the settings file in it would pass 259 characters. "
                    L"Please choose a shorter path."};
    return {folder, {}};
}

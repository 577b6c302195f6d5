/*
 * The Options page binds two check-box flags and the database path to its controls. CheckFolder
 * checks the folder edit's text and keeps the accepted folder in `m_folder`. Save writes the
 * flags, then passes that folder and the import mark to ApplyOptions, along with a context of file
 * operations, store, watcher, question box and settings files. The Import button marks the page
 * and asks the top-level window to import. The mark stays set until the next WM_INITDIALOG.
 */
#include "OptionsPage.h"

#include <memory>
#include <vector>

#include "ApplyOptions.h"
#include "AskQuestionDialog.h"
#include "IniFile.h"
#include "OptionsResources.h"
#include "SettingsKeys.h"
#include "SettingsValues.h"
#include "SkypeInfo.h"
#include "StartAccountSwitcher.h"
#include "StoreAndWatcher.h"
#include "StorePaths.h"
#include "WindowMessages.h"

Options::Options() : DialogPage(IDD_OPTIONS_PAGE) {}

void Options::Create(HWND parent, int x, int y, int cx, int cy) {
    DialogPage::Create(parent, x, y, cx, cy);
    // Only when the page window exists: it pairs the browse button with the folder edit it fills.
    if (m_window) m_browse.Attach(GetDlgItem(m_window, IDC_BROWSE_FOLDER), GetDlgItem(m_window, IDC_FOLDER_EDIT));
}

void Options::Load(IIniFile& file) {
    m_checkUpdates.Load(file);
    m_checkUpdates.BindCheckBox(m_window, IDC_CHECK_UPDATES);
    m_removeMessage.Load(file);
    m_removeMessage.BindCheckBox(m_window, IDC_SHOW_DELETE_WARNING);
    m_dbPath.Load(file);
    const std::wstring& location = m_dbPath.Location();
    // Keeps the text up to and including the last separator, so "C:\data\main.db" gives
    // "C:\data\". With no separator, npos + 1 wraps to 0 and the folder is empty.
    const std::wstring folder = location.substr(0, location.find_last_of(L"\\/") + 1);
    // A folder saved in the plugin settings wins; the database's own folder is only the default.
    const std::wstring shown = IniFile(IniFile::PluginSettings, L"")
                                   .GetString(settings::HistoryApplication::Section,
                                              settings::HistoryApplication::SettingsPath, folder);
    SetDlgItemTextW(m_window, IDC_FOLDER_EDIT, shown.c_str());
}

std::wstring Options::FolderText() const {
    // Read whole: a cut path would name another folder.
    HWND edit = GetDlgItem(m_window, IDC_FOLDER_EDIT);
    // One more than the length, for the terminating null.
    std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    const int length = GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
    // Built from the count GetWindowTextW returned, so the spare null is not part of the string.
    return std::wstring(text.data(), static_cast<size_t>(length));
}

std::wstring Options::CheckFolder() {
    // The text is judged against the folder of the current database.
    const FolderChoice choice =
        CheckFolderText(FolderText(), settings::DatabaseFolderFromPathSetting(GetDbPath()));
    if (!choice.error.empty()) {
        HWND edit = GetDlgItem(m_window, IDC_FOLDER_EDIT);
        SetFocus(edit);
        // Selects the whole text so the user can retype it at once.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        return choice.error;
    }
    // Remembered so Save applies the same folder that was checked.
    m_folder = choice.folder;
    return {};
}

HWND Options::TopLevelWindow() const {
    HWND window = m_window;
    while (HWND parent = GetParent(window)) window = parent;
    return window;
}

void Options::Save(IIniFile& file) {
    m_checkUpdates.ReadCheckBox();
    m_checkUpdates.Save(file);
    m_removeMessage.ReadCheckBox();
    m_removeMessage.Save(file);
    // If CheckFolder refuses the text here, both flags are already written, but the path is not
    // set and nothing is applied.
    if (m_folder.empty() && !CheckFolder().empty()) return;  // refused before OK got here
    m_dbPath.SetLocation(settings::HistoryDatabasePath(m_folder));

    WindowsFileOperations files;
    PluginHistoryStore store;
    // With no info set, the watcher gets a null account.
    AccountDbWatcher watcher(m_info ? m_info->Account().Get() : nullptr);
    IniFile plugin(IniFile::PluginSettings, L"");
    const std::wstring settingsPath = IniFile(IniFile::ApplicationSettings, L"").Path();
    // The question and the settings-file factory are lambdas, so ApplyOptions can ask yes or no
    // and open a fresh application settings file when it needs one.
    ApplyContext context{files,
                         store,
                         watcher,
                         [](const std::wstring& question) { return AskYesNo(question); },
                         plugin,
                         file,
                         settingsPath,
                         [] { return std::make_unique<IniFile>(IniFile::ApplicationSettings, L""); },
                         GetDbPath(),
                         m_window,
                         TopLevelWindow()};
    ApplyOptions(context, {m_folder, m_imported});
}

void Options::OnImport() {
    m_imported = true;
    SendMessageW(TopLevelWindow(), wm::WM_IMPORT_HISTORY, 0, 0);
}

bool Options::ProcessMessage(winui::Message& message) {
    switch (message.message) {
        case WM_INITDIALOG:
            // Reset on each showing, so Imported reports only this dialog's import.
            m_imported = false;
            message.result = TRUE;
            return true;
        case WM_COMMAND:
            switch (message.CommandId()) {
                case IDC_IMPORT:
                    OnImport();
                    return true;
                case IDC_START_SWITCHER:
                    // Only a click starts the switcher, but every notification from the button is
                    // consumed.
                    if (message.CommandCode() == BN_CLICKED) StartAccountSwitcher();
                    return true;
                case IDOK:
                case IDCANCEL:
                    return true;  // the dialog's buttons, not the page's
                default:
                    return false;
            }
        default:
            return false;
    }
}

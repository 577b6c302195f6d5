#pragma once
#include <windows.h>

#include <string>

#include "CBrowseFolderButton.h"
#include "DialogPage.h"
#include "SettingsKeys.h"
#include "SettingsLogic.h"

class SkypeInfo;

// The Options page (template 172): the update check, the delete warning,
// the folder of the history and settings (applied on OK), the import and
// the account switcher.
class Options : public DialogPage {
public:
    Options();
    void SetSkypeInfo(SkypeInfo* info) { m_info = info; }

    // Also takes over the browse button.
    void Create(HWND parent, int x, int y, int cx, int cy) override;
    void Load(IIniFile& file) override;
    // Writes both flags, then applies the folder (moving what must move).
    void Save(IIniFile& file) override;

    // Before OK saves anything: an empty text, or a message for the user and
    // the focus on the folder edit.
    std::wstring CheckFolder();
    // The Import button: the history window runs the import at once.
    void OnImport();
    bool Imported() const { return m_imported; }

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    std::wstring FolderText() const;
    HWND TopLevelWindow() const;

    // [RemoveMessage] Show: ask before deleting messages.
    CheckBoxFlag m_removeMessage{settings::RemoveMessage::Section, settings::RemoveMessage::Show,
                                 settings::RemoveMessage::ShowDefault};
    CheckUpdatesLogic m_checkUpdates;
    DBPathLogic m_dbPath;
    CBrowseFolderButton m_browse;
    SkypeInfo* m_info = nullptr;
    bool m_imported = false;
    std::wstring m_folder;  // as checked for OK
};

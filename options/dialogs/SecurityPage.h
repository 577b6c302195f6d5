#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "DialogPage.h"

class SkypeInfo;

// The Security page (template 187): one checked row per tracked contact,
// whose history Kelvarin keeps. Each row carries its contact's identity, so
// contacts sharing a display name keep their own flags.
class SecurityDialog : public DialogPage {
public:
    SecurityDialog();
    void SetSkypeInfo(SkypeInfo* info) { m_info = info; }

    // Also sets up the list.
    void Create(HWND parent, int x, int y, int cx, int cy) override;
    // Rows from the name cache's flags.
    void Load(IIniFile& file) override;
    // The rows' check marks back into the name cache (in memory only).
    void Save(IIniFile& file) override;

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void CheckAll(bool checked);

    HWND m_list = nullptr;
    SkypeInfo* m_info = nullptr;
    std::vector<std::wstring> m_identities;  // row item data indexes this
};

#pragma once
#include <windows.h>

#include "IIniFile.h"

// The "ask before deleting messages" setting, [RemoveMessage] Show
// (default on), and the check box that shows it.
class RemoveMessageLogic {
public:
    void Load(IIniFile& ini);
    void Save(IIniFile& ini);

    bool IsShow() const { return m_show; }
    void SetShow(bool show) { m_show = show; }

    // Keeps the dialog's check box and sets its mark from the flag.
    void BindCheckBox(HWND dialog, int controlId);
    // The flag takes the bound check box's state (nothing without one).
    void ReadCheckBox();

private:
    bool m_show = true;
    HWND m_checkBox = nullptr;
};

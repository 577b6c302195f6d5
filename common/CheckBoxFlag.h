#pragma once
#include <windows.h>

#include "IParam.h"

// A flag of the settings file and the dialog check box that shows it.
class CheckBoxFlag : public IParam {
public:
    CheckBoxFlag(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue)
        : m_section(section), m_key(key), m_default(defaultValue) {}

    void Load(IIniFile& file) override;
    void Save(IIniFile& file) override;

    bool IsSet() const { return m_set; }
    // Keeps the dialog's check box and sets its mark from the flag.
    void BindCheckBox(HWND dialog, int controlId);
    // The flag takes the bound check box's state (nothing without one).
    void ReadCheckBox();

private:
    const wchar_t* m_section;
    const wchar_t* m_key;
    const wchar_t* m_default;
    bool m_set = false;
    HWND m_checkBox = nullptr;
};

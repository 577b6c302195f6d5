/*
 * Keeps one settings flag in step with the settings file and a dialog check box. Load and Save
 * convert between the stored text and the flag through the settings format, BindCheckBox pushes
 * the flag into the control, and ReadCheckBox takes the control's state back into the flag.
 */
#include "CheckBoxFlag.h"

#include "IIniFile.h"
#include "SettingsValues.h"

void CheckBoxFlag::Load(IIniFile& file) { m_set = settings::ParseFlag(file.GetString(m_section, m_key, m_default)); }

void CheckBoxFlag::Save(IIniFile& file) { file.WriteString(m_section, m_key, settings::FormatFlag(m_set)); }

void CheckBoxFlag::BindCheckBox(HWND dialog, int controlId) {
    m_checkBox = GetDlgItem(dialog, controlId);
    if (m_checkBox) SendMessageW(m_checkBox, BM_SETCHECK, m_set ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBoxFlag::ReadCheckBox() {
    if (m_checkBox) m_set = SendMessageW(m_checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

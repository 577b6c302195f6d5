#include "RemoveMessageLogic.h"

#include "SettingsKeys.h"
#include "SettingsValues.h"

namespace keys = settings::RemoveMessage;

void RemoveMessageLogic::Load(IIniFile& ini) {
    m_show = settings::ParseFlag(ini.GetString(keys::Section, keys::Show, keys::ShowDefault));
}

void RemoveMessageLogic::Save(IIniFile& ini) {
    ini.WriteString(keys::Section, keys::Show, settings::FormatFlag(m_show));
}

void RemoveMessageLogic::BindCheckBox(HWND dialog, int controlId) {
    m_checkBox = GetDlgItem(dialog, controlId);
    if (m_checkBox) SendMessageW(m_checkBox, BM_SETCHECK, m_show ? BST_CHECKED : BST_UNCHECKED, 0);
}

void RemoveMessageLogic::ReadCheckBox() {
    if (m_checkBox) m_show = SendMessageW(m_checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

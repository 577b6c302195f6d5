#include "SettingsLogic.h"

#include "IIniFile.h"
#include "SettingsKeys.h"
#include "SettingsValues.h"
#include "StorePaths.h"

void CheckBoxFlag::Load(IIniFile& file) { m_set = settings::ParseFlag(file.GetString(m_section, m_key, m_default)); }

void CheckBoxFlag::Save(IIniFile& file) { file.WriteString(m_section, m_key, settings::FormatFlag(m_set)); }

void CheckBoxFlag::BindCheckBox(HWND dialog, int controlId) {
    m_checkBox = GetDlgItem(dialog, controlId);
    if (m_checkBox) SendMessageW(m_checkBox, BM_SETCHECK, m_set ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBoxFlag::ReadCheckBox() {
    if (m_checkBox) m_set = SendMessageW(m_checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

CheckUpdatesLogic::CheckUpdatesLogic()
    : CheckBoxFlag(settings::Update::Section, settings::Update::CheckUpdates, settings::Update::CheckUpdatesDefault) {}

void DBPathLogic::Load(IIniFile& file) { m_location = file.GetString(settings::DB::Section, settings::DB::Path, GetDbPath()); }

void DBPathLogic::Save(IIniFile& file) {
    file.WriteString(settings::DB::Section, settings::DB::Path, settings::DatabaseFolderFromPathSetting(m_location));
}

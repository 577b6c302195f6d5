/*
 * CheckUpdatesLogic is a check-box flag under the update key. DBPathLogic loads the database path,
 * defaulting to GetDbPath, and saves only its folder part.
 */
#include "SettingsLogic.h"

#include "IIniFile.h"
#include "SettingsKeys.h"
#include "SettingsValues.h"
#include "StorePaths.h"

CheckUpdatesLogic::CheckUpdatesLogic()
    : CheckBoxFlag(settings::Update::Section, settings::Update::CheckUpdates, settings::Update::CheckUpdatesDefault) {}

void DBPathLogic::Load(IIniFile& file) { m_location = file.GetString(settings::DB::Section, settings::DB::Path, GetDbPath()); }

void DBPathLogic::Save(IIniFile& file) {
    file.WriteString(settings::DB::Section, settings::DB::Path, settings::DatabaseFolderFromPathSetting(m_location));
}

/*
 * Compares the program file's modification time, as decimal text, with the copy kept in the
 * application settings; the stored value is read before the optional write replaces it.
 */
#include "FirstTimeRun.h"

#include <windows.h>
#include <sys/stat.h>

#include <string>

#include "IniFile.h"
#include "ModulePath.h"
#include "SettingsKeys.h"

namespace {

long long ProgramModificationTime() {
    struct _stat64 status;
    const std::wstring file = GetProgramPath();
    if (file.empty() || _wstat64(file.c_str(), &status) != 0) return -1;
    return static_cast<long long>(status.st_mtime);
}

}  // namespace

bool CheckFirstTimeRun(bool write) {
    const std::wstring current = std::to_wstring(ProgramModificationTime());
    IniFile settingsFile(IniFile::ApplicationSettings, L"");
    const std::wstring stored =
        settingsFile.GetString(settings::ApplicationRun::Section, settings::ApplicationRun::FirstTimeRun, L"");
    if (write) settingsFile.WriteString(settings::ApplicationRun::Section, settings::ApplicationRun::FirstTimeRun, current);
    // An unreadable time gives "-1", which still equals a stored "-1", so repeated failures do not
    // count as a first run.
    return stored.empty() || stored != current;
}

/*
 * Compares the host program file's modification time, as decimal text, with the one kept in the
 * application settings; the one-argument form opens those settings and reads the time itself.
 */
#include "FirstTimeRun.h"

#include <sys/stat.h>

#include "IniFile.h"
#include "ModulePath.h"
#include "NumberText.h"
#include "SettingsKeys.h"

bool CheckFirstTimeRun(IIniFile& settings, long long programTime, bool write) {
    namespace keys = settings::ApplicationRun;
    const std::wstring now = Int64ToText(programTime);
    const std::wstring stored = settings.GetString(keys::Section, keys::FirstTimeRun, L"");
    // The write comes after the read, so the answer reflects the settings as this call found them.
    if (write) settings.WriteString(keys::Section, keys::FirstTimeRun, now);
    return stored.empty() || stored != now;
}

bool CheckFirstTimeRun(bool write) {
    IniFile settings(IniFile::ApplicationSettings, L"");
    return CheckFirstTimeRun(settings, HostProgramTime(), write);
}

long long HostProgramTime() {
    const std::wstring file = GetProgramPath();
    struct _stat64 status {};
    if (file.empty() || _wstat64(file.c_str(), &status) != 0) return -1;
    return static_cast<long long>(status.st_mtime);
}

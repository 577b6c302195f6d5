#include "FirstTimeRun.h"

#include <windows.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "IniFile.h"
#include "SettingsKeys.h"

namespace {

std::wstring ProgramFile() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

long long ProgramModificationTime() {
    struct _stat64 status;
    const std::wstring file = ProgramFile();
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
    return stored.empty() || stored != current;
}

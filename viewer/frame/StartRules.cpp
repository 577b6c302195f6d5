#include "StartRules.h"

#include <sys/stat.h>

#include <iterator>

#include "NumberText.h"
#include "SettingsKeys.h"

std::vector<std::wstring> UsersToShow(const std::vector<std::wstring>& identities, const std::wstring& ownIdentity) {
    std::vector<std::wstring> users;
    for (const std::wstring& identity : identities) {
        if (identity.empty()) continue;
        if (identities.size() > 1 && identity == ownIdentity) continue;
        users.push_back(identity);
    }
    return users;
}

bool CheckFirstTimeRun(IIniFile& settings, long long programTime, bool write) {
    namespace keys = settings::ApplicationRun;
    const std::wstring now = Int64ToText(programTime);
    const std::wstring stored = settings.GetString(keys::Section, keys::FirstTimeRun, L"");
    if (write) settings.WriteString(keys::Section, keys::FirstTimeRun, now);
    return stored.empty() || stored != now;
}

long long HostProgramTime() {
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    if (length == 0 || length >= std::size(path)) return -1;
    struct _stat64 status {};
    if (_wstat64(path, &status) != 0) return -1;
    return static_cast<long long>(status.st_mtime);
}

RECT ProgressBarPlace(const RECT& statusClient) {
    const int left = statusClient.right - 130;
    const int top = statusClient.top + 2;
    return RECT{left, top, left + 100, top + statusClient.bottom - 4};
}

#include "ModulePath.h"

#include <windows.h>

namespace {

std::wstring FileNameOf(HMODULE module) {
    // Grow past MAX_PATH rather than hand back a cut path, which would put
    // the settings files in a folder that does not exist.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) return std::wstring();
        path.resize(path.size() * 2);
    }
}

}  // namespace

HMODULE ThisModule() {
    HMODULE module = nullptr;
    // The address of this function identifies the module it was linked into.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

std::wstring GetModulePath() {
    HMODULE module = ThisModule();
    return module ? FileNameOf(module) : std::wstring();
}

std::wstring GetProgramPath() { return FileNameOf(nullptr); }

void RemoveFileName(std::wstring& path) {
    std::size_t separator = path.find_last_of(L"\\/");
    if (separator != std::wstring::npos) {
        path.resize(separator + 1);
        return;
    }
    bool hasDrive = path.size() >= 2 && path[1] == L':';
    path.resize(hasDrive ? 2 : 0);
}

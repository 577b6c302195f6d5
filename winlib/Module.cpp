#include "Module.h"

#include <atomic>

namespace winlib {
namespace {
std::atomic<long> g_lockCount{0};
}  // namespace

void LockModule() noexcept { ++g_lockCount; }
void UnlockModule() noexcept { --g_lockCount; }
long ModuleLockCount() noexcept { return g_lockCount.load(); }

HMODULE CodeModule() noexcept {
    HMODULE module = nullptr;
    // The address of a function of ours names the module we were linked into.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&CodeModule), &module);
    return module;
}

std::wstring CodeModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(CodeModule(), path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace winlib

/*
 * Finds the plug-in library by the host program's own path and runs its StartPlugin export on the
 * calling thread.
 */
#include "PluginLauncher.h"

#include <windows.h>

#include "WindowMessages.h"
#include "ModulePath.h"

namespace {
constexpr const wchar_t* kPluginLibrary = L"Quennel.dll";
}  // namespace

std::wstring PluginPathBeside(const std::wstring& programPath) {
    std::wstring folder = programPath;
    RemoveFileName(folder);
    // A program path with no folder gives an empty path, which RunPlugin turns down.
    if (folder.empty()) return std::wstring();
    return folder + kPluginLibrary;
}

bool RunPlugin(const std::wstring& libraryPath) {
    if (libraryPath.empty()) return false;
    // The altered search order resolves the plug-in's own imports from its folder.
    HMODULE library = LoadLibraryExW(libraryPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) return false;
    auto startPlugin = reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(library, "StartPlugin")));
    if (!startPlugin) return false;
    // Blocks until StartPlugin returns; the library is never freed here.
    startPlugin();
    return true;
}

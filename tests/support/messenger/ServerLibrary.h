#pragma once
#include <windows.h>

#include <string>

#include "ComPtr.h"
#include "RelvabindLib.h"

namespace fakemessenger {

// The built Relvabind.dll, loaded by its full path from the deliverables'
// folder as the plug-in loads it, and freed again.
class ServerLibrary {
public:
    ServerLibrary();
    ~ServerLibrary();
    ServerLibrary(const ServerLibrary&) = delete;
    ServerLibrary& operator=(const ServerLibrary&) = delete;

    bool Loaded() const { return m_module != nullptr; }
    // An account object of the library initialised on main.db at path, its
    // watcher stopped so that only the test reads the file; empty when any
    // step fails.
    winlib::ComPtr<ISkype> Follow(const std::wstring& mainDbPath, const std::wstring& accountName = L"kv.owner");

private:
    HMODULE m_module;
};

}  // namespace fakemessenger

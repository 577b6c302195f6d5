/*
 * Loads the DLL from the build's binary folder for the object's lifetime and frees it on
 * destruction. Follow gets an account object through the library's exported class-object function
 * without COM registration, initialises it on a database, then stops its watcher.
 */
#include "ServerLibrary.h"

#include "BStr.h"

namespace fakemessenger {
namespace {

using GetObjectWithoutReg = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

}  // namespace

ServerLibrary::ServerLibrary() : m_module(LoadLibraryW((std::wstring(KELVARIN_BIN_DIR) + L"\\Relvabind.dll").c_str())) {}

ServerLibrary::~ServerLibrary() {
    if (m_module) FreeLibrary(m_module);
}

winlib::ComPtr<ISkype> ServerLibrary::Follow(const std::wstring& mainDbPath, const std::wstring& accountName) {
    winlib::ComPtr<ISkype> skype;
    if (!m_module) return skype;
    auto getObject = reinterpret_cast<GetObjectWithoutReg>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "DllGetClassObjectWithoutReg")));
    // Any failure returns an empty pointer: a missing export, a failed call, or a null object
    // despite success.
    if (!getObject || FAILED(getObject(CLSID_Skype, __uuidof(ISkype), reinterpret_cast<void**>(skype.Out()))) ||
        !skype)
        return {};
    const winlib::BStr name(accountName), path(mainDbPath);
    if (FAILED(skype->InitializeSkype(name.Get(), path.Get())) || FAILED(skype->StopDbWatcher())) return {};
    return skype;
}

}  // namespace fakemessenger

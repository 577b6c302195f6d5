// The library's exported entry points (names and ordinals in Relvabind.def).
#include <windows.h>

#include "Guard.h"
#include "ServerModule.h"

extern "C" {

HRESULT STDAPICALLTYPE DllGetClassObjectWithoutReg(REFCLSID clsid, REFIID iid, void** out) {
    return winlib::Guarded([&] { return server_module::GetObjectWithoutRegistration(clsid, iid, out); });
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return winlib::Guarded([&] { return server_module::GetClassObject(clsid, iid, out); });
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() { return server_module::CanUnloadNow(); }

HRESULT STDAPICALLTYPE DllRegisterServer() {
    return winlib::Guarded([] { return server_module::RegisterServer(); });
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return winlib::Guarded([] { return server_module::UnregisterServer(); });
}

HRESULT STDAPICALLTYPE DllInstall(BOOL install, LPCWSTR commandLine) {
    return winlib::Guarded([&] { return server_module::Install(install, commandLine); });
}

}  // extern "C"

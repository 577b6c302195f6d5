#pragma once
#include <windows.h>

#include <span>

#include "ClassFactory.h"

// The library's entry points, apart from their exported names.
namespace server_module {

// The root object or an uninitialised account object, without the registry
// and without a class factory; E_NOINTERFACE for any other class. The out
// pointer is written only by the interface request.
HRESULT GetObjectWithoutRegistration(REFCLSID clsid, REFIID iid, void** out);

// The classes the registered road serves.
std::span<const winlib::ClassEntry> ClassTable();
HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out);
HRESULT CanUnloadNow();

HRESULT RegisterServer();
HRESULT UnregisterServer();
// "user" (any case, the whole text) switches to per-user registration.
HRESULT Install(BOOL install, const wchar_t* commandLine);
bool PerUserRegistration();

}  // namespace server_module

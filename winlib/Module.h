#pragma once
#include <windows.h>

#include <string>

namespace winlib {

// The lock count of the module this library is linked into: every live
// object and every IClassFactory::LockServer(TRUE) holds one.
void LockModule() noexcept;
void UnlockModule() noexcept;
long ModuleLockCount() noexcept;

// The full path of the module this library is linked into (GetModulePath),
// the file a server registers.
std::wstring CodeModulePath();

}  // namespace winlib

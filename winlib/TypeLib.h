#pragma once
#include <windows.h>
#include <oaidl.h>

#include "ComPtr.h"

namespace winlib {

// The type library embedded in the module that contains this code (its
// TYPELIB resource), loaded once without registration.
HRESULT GetModuleTypeLib(ComPtr<ITypeLib>& out) noexcept;

// Type information of one interface of that library, looked up once.
HRESULT GetModuleTypeInfo(REFIID iid, ComPtr<ITypeInfo>& out) noexcept;

// IDispatch members answered from the module's type library for interface
// `iid`; `instance` is the object's pointer of that (dual) interface.
HRESULT TypeLibGetTypeInfo(REFIID iid, UINT index, ITypeInfo** out) noexcept;
HRESULT TypeLibGetIDsOfNames(REFIID iid, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) noexcept;
HRESULT TypeLibInvoke(REFIID iid, void* instance, DISPID member, REFIID riid, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argError) noexcept;

}  // namespace winlib

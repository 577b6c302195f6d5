#pragma once
#include <windows.h>
#include <oaidl.h>

#include "TypeLib.h"

namespace winlib {

// Implements IDispatch for the dual interface `Interface` from the type
// library embedded in this module; the class implements the rest of it.
template <class Interface>
class Dispatch : public Interface {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
        return TypeLibGetTypeInfo(__uuidof(Interface), index, out);
    }
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return TypeLibGetIDsOfNames(__uuidof(Interface), riid, names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override {
        return TypeLibInvoke(__uuidof(Interface), static_cast<Interface*>(this), member, riid, flags, params,
                             result, exception, argError);
    }
};

}  // namespace winlib

/*
 * AddRef and Release only bump two separate atomic counters and report Refs(), which is 1 plus
 * AddRefs minus Releases, so nothing is ever deleted. QueryInterface gives out the same IDispatch
 * pointer for IUnknown and IDispatch. The dispatch members report no type information and return
 * E_NOTIMPL.
 */
#include "CountingObject.h"

namespace winlibtest {

STDMETHODIMP CountingObject::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CountingObject::AddRef() {
    ++m_addRefs;
    return static_cast<ULONG>(Refs());
}

STDMETHODIMP_(ULONG) CountingObject::Release() {
    ++m_releases;
    return static_cast<ULONG>(Refs());
}

STDMETHODIMP CountingObject::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP CountingObject::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CountingObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP CountingObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

}  // namespace winlibtest

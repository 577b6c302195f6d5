/*
 * Supplies a generic class factory that builds ComObject<T> instances, a per-class function that
 * creates such a factory and queries it, and the table row that ties a CLSID to that function.
 * GetClassObjectFromTable picks a row by CLSID, and that row's function makes a fresh factory. The
 * factory's CreateInstance then creates the object and queries it. Factories and objects are both
 * ComObjects, so each holds one module lock while alive, and LockServer adds or removes one more.
 */
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <span>

#include "ComObject.h"

namespace winlib {

// The class object of class T for the registered road (DllGetClassObject).
template <class T>
class ClassFactory : public ObjectRoot, public IClassFactory {
public:
    static std::span<const InterfaceEntry> Interfaces() {
        static const InterfaceEntry table[] = {Entry<ClassFactory, IClassFactory>()};
        return table;
    }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Aggregation is refused before any object is built.
        if (outer) return CLASS_E_NOAGGREGATION;
        ObjectPtr<T> object;
        HRESULT hr = CreateObject<T>(object);
        if (FAILED(hr)) return hr;
        // If the object lacks iid, this fails, and the object's only reference goes away with the
        // local pointer, destroying it.
        return object->QueryInterface(iid, out);
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock)
            LockModule();
        else
            UnlockModule();
        return S_OK;
    }
};

// One row of a module's class table.
struct ClassEntry {
    const CLSID* clsid;
    HRESULT (*getClassObject)(REFIID iid, void** out);
};

template <class T>
HRESULT GetClassObjectOf(REFIID iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    ObjectPtr<ClassFactory<T>> factory;
    HRESULT hr = CreateObject<ClassFactory<T>>(factory);
    if (FAILED(hr)) return hr;
    return factory->QueryInterface(iid, out);
}

template <class T>
ClassEntry ClassEntryOf(const CLSID& clsid) noexcept {
    // The CLSID is kept by address, so it must outlive every table holding this row.
    return {&clsid, &GetClassObjectOf<T>};
}

// DllGetClassObject's lookup: CLASS_E_CLASSNOTAVAILABLE for a class the
// table does not hold.
HRESULT GetClassObjectFromTable(std::span<const ClassEntry> table, REFCLSID clsid, REFIID iid, void** out) noexcept;

}  // namespace winlib

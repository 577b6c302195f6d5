#pragma once
#include <windows.h>

#include <span>

#include "ComObject.h"
#include "DbObject.h"
#include "Dispatch.h"
#include "NotImplementedMember.h"

// A data object's COM side: its dual interface (IDispatch answered from the
// module's type library) and the members every data interface shares.
// Classes override what they answer differently.
template <class Derived, class Interface>
class DataObject : public winlib::ObjectRoot, public winlib::Dispatch<Interface>, public CDbObject {
public:
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {
            winlib::Entry<Derived, Interface>(),
            winlib::Entry<Derived, IDispatch, Interface>(),
        };
        return table;
    }

    void SetCache(CDBCache2* cache) override { m_cache = cache; }

    STDMETHODIMP get_DbPath(BSTR* out) override { return GetDbPath(out); }
    STDMETHODIMP put_DbPath(BSTR path) override { return PutDbPath(path); }
    STDMETHODIMP put_DbTable(BSTR table) override { return PutDbTable(table); }
    STDMETHODIMP put_DbCash(ULONG_PTR cache) override { return PutDbCash(cache); }
    STDMETHODIMP put_RawId(LONG rowId) override {
        SetRowId(rowId);
        return S_OK;
    }
};

/*
 * Finds a class object by a linear scan of a module's class table. The first row whose CLSID
 * matches wins.
 */
#include "ClassFactory.h"

namespace winlib {

HRESULT GetClassObjectFromTable(std::span<const ClassEntry> table, REFCLSID clsid, REFIID iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const ClassEntry& entry : table)
        if (IsEqualCLSID(clsid, *entry.clsid)) return entry.getClassObject(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace winlib

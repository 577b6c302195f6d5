/*
 * Answers QueryInterface from a class's interface table. IID_IUnknown always maps to the first
 * row, giving one identity pointer. Any other identifier takes the first matching row, casts the
 * object through it and adds a reference.
 */
#include "ComObject.h"

namespace winlib {

HRESULT QueryByTable(void* object, std::span<const InterfaceEntry> table, REFIID iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (table.empty()) return E_NOINTERFACE;
    const InterfaceEntry* found = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
        // Taking the first row for IUnknown gives the same pointer whichever interface the query
        // came through.
        found = &table.front();
    } else {
        for (const InterfaceEntry& entry : table)
            if (IsEqualIID(iid, *entry.iid)) {
                found = &entry;
                break;
            }
    }
    if (!found) return E_NOINTERFACE;
    auto* unknown = static_cast<IUnknown*>(found->cast(object));
    unknown->AddRef();
    *out = unknown;
    return S_OK;
}

}  // namespace winlib

#include "NotImplementedStubs.h"

#include <array>

namespace {

NotImplementedStub* Self(void* self) { return static_cast<NotImplementedStub*>(self); }

HRESULT STDMETHODCALLTYPE StubQueryInterface(void* self, REFIID iid, void** out) {
    return Self(self)->owner->QueryInterface(iid, out);
}
ULONG STDMETHODCALLTYPE StubAddRef(void* self) { return Self(self)->owner->AddRef(); }
ULONG STDMETHODCALLTYPE StubRelease(void* self) { return Self(self)->owner->Release(); }
HRESULT STDMETHODCALLTYPE StubGetTypeInfoCount(void*, UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}
// Any other member. On x64 the caller cleans up its own arguments, so one
// body serves every signature; it touches none of them.
HRESULT STDMETHODCALLTYPE StubNotImplemented() { return E_NOTIMPL; }

using Slot = const void*;
constexpr int kSlots = 4 + 3 + NotImplementedStub::kMaxMembers;

std::array<Slot, kSlots> MakeTable() {
    std::array<Slot, kSlots> table{};
    table.fill(reinterpret_cast<Slot>(&StubNotImplemented));
    table[0] = reinterpret_cast<Slot>(&StubQueryInterface);
    table[1] = reinterpret_cast<Slot>(&StubAddRef);
    table[2] = reinterpret_cast<Slot>(&StubRelease);
    table[3] = reinterpret_cast<Slot>(&StubGetTypeInfoCount);
    return table;
}

const std::array<Slot, kSlots> kTable = MakeTable();

}  // namespace

NotImplementedStub::NotImplementedStub(IUnknown* owner_) noexcept : vtable(kTable.data()), owner(owner_) {}

#pragma once
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <mutex>
#include <span>
#include <vector>

#include "ComPtr.h"
#include "Variant.h"

namespace winlib {

// One connection point for an event dispinterface, living inside the object
// that offers it (its container): it shares the container's reference count.
//
// Sinks sit in a growable array in which a disconnected sink leaves an empty
// slot that a later Advise reuses; cookies are never reused. Advise and
// Unadvise may run on any thread, also from inside a sink's handler while an
// event is being delivered: the array is guarded by a lock that is never
// held while a sink is called or released.
class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IConnectionPointContainer& container, const IID& eventInterface) noexcept;
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    const IID& EventInterface() const noexcept { return m_iid; }

    // Calls IDispatch::Invoke(dispid, DISPATCH_METHOD) on every sink, in
    // slot order. `args` are in declaration order; each sink gets fresh
    // copies in the reverse order automation expects. Sinks connected after
    // the call began are not called; a sink disconnected before its turn is
    // not called either. Returns the last called sink's result, S_OK when
    // none was called.
    HRESULT InvokeSinks(DISPID dispid, std::span<const Variant> args) noexcept;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IConnectionPoint
    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** out) override;

private:
    struct Slot {
        DWORD cookie = 0;  // 0: empty slot
        ComPtr<IDispatch> sink;
    };
    bool IsConnected(DWORD cookie) const noexcept;

    IConnectionPointContainer& m_container;
    const IID m_iid;
    mutable std::mutex m_lock;
    std::vector<Slot> m_slots;
    DWORD m_lastCookie = 0;
};

}  // namespace winlib

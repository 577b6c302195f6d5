/*
 * Implements a connection point whose sinks sit in a vector of cookie-tagged slots guarded by one
 * mutex. Advise stores the sink's event interface in the first empty slot under a fresh cookie.
 * Unadvise empties a slot by its cookie, and EnumConnections hands out a snapshot. InvokeSinks
 * copies the live sinks out under the lock, then calls each one with the lock released, checking
 * its cookie again before every call. Reference counting is delegated to the container, so holding
 * the point keeps the container alive.
 */
#include "ConnectionPoint.h"

#include <utility>

#include "Enumerators.h"
#include "Guard.h"

namespace winlib {

ConnectionPoint::ConnectionPoint(IConnectionPointContainer& container, const IID& eventInterface) noexcept
    : m_container(container), m_iid(eventInterface) {}

ConnectionPoint::~ConnectionPoint() {
    // Sinks are released outside the lock: a sink's Release may run code
    // that calls back into us.
    std::vector<Slot> slots;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Leaves m_slots empty; the sinks now belong to `slots`, which is destroyed at the end of
        // the function, after the guard has already unlocked.
        slots.swap(m_slots);
    }
}

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// Both count on the container: a point never frees itself and is destroyed only when the container
// that owns it destroys it.
STDMETHODIMP_(ULONG) ConnectionPoint::AddRef() { return m_container.AddRef(); }
STDMETHODIMP_(ULONG) ConnectionPoint::Release() { return m_container.Release(); }

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = m_iid;
    return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    *out = &m_container;
    m_container.AddRef();
    return S_OK;
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    // The sink is asked outside the lock: its QueryInterface is foreign code.
    ComPtr<IDispatch> events;
    // Any QueryInterface failure is reported as CONNECT_E_CANNOTCONNECT; what gets stored is the
    // pointer returned for m_iid, not the IUnknown passed in.
    if (FAILED(sink->QueryInterface(m_iid, reinterpret_cast<void**>(events.Out())))) return CONNECT_E_CANNOTCONNECT;
    return Guarded([&] {
        std::lock_guard<std::mutex> guard(m_lock);
        // The pre-increment skips 0 when the counter wraps, because 0 marks an empty slot and is
        // what a failed Advise writes into *cookie.
        if (++m_lastCookie == 0) ++m_lastCookie;
        Slot* free = nullptr;
        // Reuses the first slot emptied by Unadvise, so the vector grows only when every slot is
        // taken and sinks are called in slot order rather than connection order.
        for (Slot& slot : m_slots)
            if (slot.cookie == 0) {
                free = &slot;
                break;
            }
        if (!free) free = &m_slots.emplace_back();
        free->cookie = m_lastCookie;
        free->sink = std::move(events);
        *cookie = m_lastCookie;
        return S_OK;
    });
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie) {
    // Declared outside the locked block, so the sink it takes over is released at return, after
    // the mutex is unlocked.
    ComPtr<IDispatch> leaving;  // released after the lock is left
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Zero is never handed out; without this check it would match the first empty slot.
        if (cookie == 0) return CONNECT_E_NOCONNECTION;
        for (Slot& slot : m_slots)
            if (slot.cookie == cookie) {
                slot.cookie = 0;
                leaving = std::move(slot.sink);
                break;
            }
    }
    // A cookie that matched no slot leaves `leaving` empty, so an unknown or already removed
    // cookie gives CONNECT_E_NOCONNECTION.
    return leaving ? S_OK : CONNECT_E_NOCONNECTION;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::vector<Connection> connections;
    HRESULT hr = Guarded([&] {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const Slot& slot : m_slots)
            if (slot.cookie != 0) connections.push_back({ComPtr<IUnknown>(slot.sink.Get()), slot.cookie});
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    ComPtr<IEnumConnections> enumerator;
    hr = CreateConnectionsEnum(std::move(connections), enumerator);
    if (FAILED(hr)) return hr;
    *out = enumerator.Detach();
    return S_OK;
}

// Looks up by cookie rather than by slot: Advise does not issue a cookie again until the counter
// wraps, so a slot refilled during delivery does not match the old cookie.
bool ConnectionPoint::IsConnected(DWORD cookie) const noexcept {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const Slot& slot : m_slots)
        if (slot.cookie == cookie) return true;
    return false;
}

HRESULT ConnectionPoint::InvokeSinks(DISPID dispid, std::span<const Variant> args) noexcept {
    struct Target {
        DWORD cookie;
        ComPtr<IDispatch> sink;
    };
    // Each sink is held by its own reference while it is called, so one that
    // disconnects (itself or another) meanwhile stays valid until we are done.
    std::vector<Target> targets;
    std::vector<Variant> reversed;
    try {
        std::lock_guard<std::mutex> guard(m_lock);
        // Reserving both vectors inside the try means the emplace_back calls in the loop below
        // never grow either vector.
        targets.reserve(m_slots.size());
        for (const Slot& slot : m_slots)
            if (slot.cookie != 0) targets.push_back({slot.cookie, slot.sink});
        reversed.reserve(args.size());
    } catch (...) {
        return E_OUTOFMEMORY;
    }

    HRESULT result = S_OK;
    for (Target& target : targets) {
        // Skips a sink disconnected after the snapshot was taken, for example by an earlier sink's
        // handler.
        if (!IsConnected(target.cookie)) continue;
        reversed.clear();
        // Rebuilt for every sink so each gets fresh copies and one that changes its array cannot
        // affect the next; with args (L"x", 1), rgvarg[0] holds 1 and rgvarg[1] holds L"x".
        for (auto arg = args.rbegin(); arg != args.rend(); ++arg) reversed.emplace_back(*arg);
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        Variant answer;
        try {
            // Runs with the lock released, so a handler may call Advise, Unadvise or raise another
            // event here; result is overwritten on each call, leaving the last called sink's
            // answer.
            result = target.sink->Invoke(dispid, IID_NULL, GetUserDefaultLCID(), DISPATCH_METHOD, &params, &answer,
                                         nullptr, nullptr);
        } catch (...) {
            // A sink that lets an exception out counts as a failing sink.
            result = E_UNEXPECTED;
        }
        // Drops the snapshot reference right after the call; if the handler disconnected itself,
        // this may be the last reference and the sink is destroyed here.
        target.sink.Reset();
    }
    return result;
}

}  // namespace winlib

#pragma once
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <oaidl.h>

#include <array>
#include <atomic>
#include <mutex>
#include <span>
#include <type_traits>
#include <utility>

#include "ComObject.h"
#include "Guard.h"
#include "Variant.h"

namespace winlib {

// One row of a sink map: the event's DISPID and the adapter that calls the
// owner's member function for it.
template <class Owner>
struct SinkMapEntry {
    DISPID dispid;
    HRESULT (*handler)(Owner& owner, const DISPPARAMS& params);
};

namespace sinkdetail {

// The argument types a handler may take, with the variant type each event
// argument is converted to first.
template <class T>
struct Arg;
template <>
struct Arg<BSTR> {
    static constexpr VARTYPE type = VT_BSTR;
    static BSTR From(const VARIANT& v) { return v.bstrVal; }
};
template <>
struct Arg<long> {
    static constexpr VARTYPE type = VT_I4;
    static long From(const VARIANT& v) { return v.lVal; }
};
template <>
struct Arg<VARIANT_BOOL> {
    static constexpr VARTYPE type = VT_BOOL;
    static VARIANT_BOOL From(const VARIANT& v) { return v.boolVal; }
};
template <>
struct Arg<IDispatch*> {
    static constexpr VARTYPE type = VT_DISPATCH;
    static IDispatch* From(const VARIANT& v) { return v.pdispVal; }
};

template <class Member>
struct MemberOf;
template <class O, class R, class... A>
struct MemberOf<R (O::*)(A...)> {
    using Owner = O;
};
template <class O, class R, class... A>
struct MemberOf<R (O::*)(A...) noexcept> {
    using Owner = O;
};

template <auto Member, class O, class R, class... A, size_t... I>
HRESULT Call(O& owner, const DISPPARAMS& params, std::index_sequence<I...>) {
    constexpr UINT count = sizeof...(A);
    if (params.cArgs != count) return DISP_E_BADPARAMCOUNT;
    // Arguments arrive last first; each is converted into a holder that
    // lives until the handler returns.
    [[maybe_unused]] std::array<Variant, count> values;
    HRESULT hr = S_OK;
    [[maybe_unused]] auto convert = [&](size_t index, VARTYPE type) {
        if (SUCCEEDED(hr)) hr = VariantChangeType(&values[index], &params.rgvarg[count - 1 - index], 0, type);
    };
    (convert(I, Arg<A>::type), ...);
    if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
    if constexpr (std::is_void_v<R>) {
        (owner.*Member)(Arg<A>::From(values[I])...);
        return S_OK;
    } else {
        return (owner.*Member)(Arg<A>::From(values[I])...);
    }
}

template <auto Member, class M = decltype(Member)>
struct Adapter;
template <auto Member, class O, class R, class... A>
struct Adapter<Member, R (O::*)(A...)> {
    static HRESULT Handle(O& owner, const DISPPARAMS& params) {
        return Call<Member, O, R, A...>(owner, params, std::index_sequence_for<A...>{});
    }
};
template <auto Member, class O, class R, class... A>
struct Adapter<Member, R (O::*)(A...) noexcept> {
    static HRESULT Handle(O& owner, const DISPPARAMS& params) {
        return Call<Member, O, R, A...>(owner, params, std::index_sequence_for<A...>{});
    }
};

}  // namespace sinkdetail

// Sink map row for a member function of the owner taking BSTR, long,
// VARIANT_BOOL or IDispatch* arguments (in declaration order) and
// returning void or HRESULT.
template <auto Member>
SinkMapEntry<typename sinkdetail::MemberOf<decltype(Member)>::Owner> SinkEntry(DISPID dispid) noexcept {
    return {dispid, &sinkdetail::Adapter<Member>::Handle};
}

// An event sink for the dispinterface *EventIid that calls member functions
// of its owner (a plain object) by DISPID. Events without a row are
// accepted and ignored. The sink is a COM object of its own, held by its
// owner and by the source while connected; the owner calls Detach before it
// goes away, after which events are ignored. The owner must not be destroyed
// while one of its handlers is running on another thread.
template <class Owner, const IID* EventIid>
class DispEventSink : public ObjectRoot, public IDispatch {
public:
    using Map = std::span<const SinkMapEntry<Owner>>;

    DispEventSink(Owner& owner, Map map) noexcept : m_owner(&owner), m_map(map) {}

    static std::span<const InterfaceEntry> Interfaces() {
        static const InterfaceEntry table[] = {
            Entry<DispEventSink, IDispatch>(),
            EntryAs<DispEventSink, IDispatch>(*EventIid),
        };
        return table;
    }

    // Connects to the source's connection point for the event interface.
    // One connection at a time: a second Advise before Unadvise fails.
    HRESULT Advise(IUnknown* source) noexcept {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_cookie != 0) return CONNECT_E_ADVISELIMIT;
        ComPtr<IConnectionPoint> point;
        HRESULT hr = FindPoint(source, point);
        if (FAILED(hr)) return hr;
        DWORD cookie = 0;
        hr = point->Advise(static_cast<IDispatch*>(this), &cookie);
        if (SUCCEEDED(hr)) m_cookie = cookie;
        return hr;
    }
    // Disconnects from the source it was connected to; afterwards the sink
    // counts as not connected whatever the source answered.
    HRESULT Unadvise(IUnknown* source) noexcept {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_cookie == 0) return CONNECT_E_NOCONNECTION;
        DWORD cookie = std::exchange(m_cookie, 0);
        ComPtr<IConnectionPoint> point;
        HRESULT hr = FindPoint(source, point);
        if (FAILED(hr)) return hr;
        return point->Unadvise(cookie);
    }
    bool IsAdvised() const noexcept {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_cookie != 0;
    }
    DWORD Cookie() const noexcept {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_cookie;
    }
    void Detach() noexcept { m_owner.store(nullptr); }

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) override {
        if (!params) return E_INVALIDARG;
        for (const auto& entry : m_map) {
            if (entry.dispid != member) continue;
            Owner* owner = m_owner.load();
            if (!owner) return S_OK;
            return Guarded([&] { return entry.handler(*owner, *params); });
        }
        return S_OK;
    }

private:
    static HRESULT FindPoint(IUnknown* source, ComPtr<IConnectionPoint>& point) noexcept {
        if (!source) return E_POINTER;
        ComPtr<IConnectionPointContainer> container;
        HRESULT hr = ComPtr<IUnknown>(source).As(container);
        if (FAILED(hr)) return hr;
        return container->FindConnectionPoint(*EventIid, point.Out());
    }

    std::atomic<Owner*> m_owner;
    Map m_map;
    mutable std::mutex m_lock;
    DWORD m_cookie = 0;  // 0: not connected
};

}  // namespace winlib

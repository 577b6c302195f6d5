#pragma once
#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <new>
#include <span>
#include <utility>

#include "ComPtr.h"
#include "Module.h"

namespace winlib {

// One row of an object's interface table: the interface identifier and how
// to reach that interface from the object.
struct InterfaceEntry {
    const IID* iid;
    void* (*cast)(void* object);
};

template <class T, class I, class Via>
void* CastToInterface(void* object) {
    return static_cast<I*>(static_cast<Via*>(static_cast<T*>(object)));
}

// Entry for interface I of class T. Via names the base through which I is
// reached when T derives from it more than once (IDispatch through a dual
// interface, for instance).
template <class T, class I, class Via = I>
InterfaceEntry Entry() noexcept {
    return {&__uuidof(I), &CastToInterface<T, I, Via>};
}
// Entry answering an identifier that has no interface type of its own (an
// event dispinterface, served by IDispatch).
template <class T, class I, class Via = I>
InterfaceEntry EntryAs(const IID& iid) noexcept {
    return {&iid, &CastToInterface<T, I, Via>};
}

// QueryInterface by table; IID_IUnknown answers the first entry.
HRESULT QueryByTable(void* object, std::span<const InterfaceEntry> table, REFIID iid, void** out) noexcept;

// Base of every COM class: the hooks that run once the object is fully built
// (FinalConstruct, may fail) and just before it is destroyed (FinalRelease).
// A class hides them with its own and supplies its interface table as
//   static std::span<const winlib::InterfaceEntry> Interfaces();
class ObjectRoot {
public:
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}

protected:
    ObjectRoot() = default;
    ~ObjectRoot() = default;
    ObjectRoot(const ObjectRoot&) = delete;
    ObjectRoot& operator=(const ObjectRoot&) = delete;
};

// The reference-counted object built around class T. Each live object holds
// one lock on the module.
template <class T>
class ComObject final : public T {
public:
    template <class... Args>
    explicit ComObject(Args&&... args) : T(std::forward<Args>(args)...) {
        LockModule();
    }
    ~ComObject() {
        // FinalRelease may hand the object out and take it back (AddRef and
        // Release); the count must not reach 0 a second time meanwhile.
        m_refs = kDestroying;
        this->FinalRelease();
        UnlockModule();
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        return QueryByTable(static_cast<T*>(this), T::Interfaces(), iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    // A reference for a thread that reaches the object on its own (a
    // watcher) rather than through a reference it holds: taken only while
    // someone else holds one. Once the count reached 0 the object is being
    // destroyed, perhaps on another thread, and an AddRef would bring it back
    // for a second destruction; then false and nothing taken.
    bool TryAddRef() noexcept {
        ULONG count = m_refs.load();
        do {
            if (count == 0 || count >= kDestroying) return false;
        } while (!m_refs.compare_exchange_weak(count, count + 1));
        return true;
    }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    // The object's identity.
    IUnknown* Unknown() noexcept {
        return static_cast<IUnknown*>(T::Interfaces().front().cast(static_cast<T*>(this)));
    }

private:
    static constexpr ULONG kDestroying = 0x40000000;
    std::atomic<ULONG> m_refs{0};
};

template <class T>
using ObjectPtr = ComPtr<ComObject<T>>;

// Creates an object: builds it, holds a reference, runs FinalConstruct. On
// any failure the object is destroyed again and the failure returned.
template <class T, class... Args>
HRESULT CreateObject(ObjectPtr<T>& out, Args&&... args) noexcept {
    out.Reset();
    ObjectPtr<T> object;
    try {
        object = ObjectPtr<T>(new ComObject<T>(std::forward<Args>(args)...));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
    HRESULT hr;
    try {
        hr = object->FinalConstruct();
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    if (FAILED(hr)) return hr;
    out = std::move(object);
    return S_OK;
}

// The same when only success matters: an empty pointer on failure.
template <class T, class... Args>
ObjectPtr<T> MakeObject(Args&&... args) noexcept {
    ObjectPtr<T> object;
    CreateObject<T>(object, std::forward<Args>(args)...);
    return object;
}

}  // namespace winlib

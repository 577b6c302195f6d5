#pragma once
#include <windows.h>
#include <oaidl.h>

#include <atomic>

namespace winlibtest {

// A stand-in object that answers IUnknown and IDispatch and counts the
// references taken and given back. It lives on the test's stack: the count
// starts at 1 (the test's own) and reaching 0 frees nothing.
class CountingObject : public IDispatch {
public:
    CountingObject() = default;
    CountingObject(const CountingObject&) = delete;
    CountingObject& operator=(const CountingObject&) = delete;

    long Refs() const { return 1 + m_addRefs.load() - m_releases.load(); }
    long AddRefs() const { return m_addRefs.load(); }
    long Releases() const { return m_releases.load(); }

    // Seen as any interface pointer that is only passed around, never called
    // beyond IUnknown and IDispatch.
    template <class I>
    I* As() {
        return reinterpret_cast<I*>(static_cast<IDispatch*>(this));
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

private:
    std::atomic<long> m_addRefs{0};
    std::atomic<long> m_releases{0};
};

}  // namespace winlibtest

#pragma once
#include <windows.h>
#include <unknwn.h>

#include <utility>

namespace winlib {

// Owns one reference to an interface pointer.
template <class T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Takes a reference of its own; the caller keeps the one it has.
    explicit ComPtr(T* p) noexcept : m_p(p) { AddRefIfAny(); }
    ComPtr(const ComPtr& other) noexcept : m_p(other.m_p) { AddRefIfAny(); }
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <class U>
    ComPtr(const ComPtr<U>& other) noexcept : m_p(other.Get()) { AddRefIfAny(); }
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& other) noexcept {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }

    T* Get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

    void Reset() noexcept {
        if (T* p = std::exchange(m_p, nullptr)) p->Release();
    }
    // Adopts a reference the caller already owns.
    void Attach(T* p) noexcept {
        Reset();
        m_p = p;
    }
    // Hands the reference to the caller.
    [[nodiscard]] T* Detach() noexcept { return std::exchange(m_p, nullptr); }
    // For out-parameters: releases what is held, then exposes the slot.
    T** Out() noexcept {
        Reset();
        return &m_p;
    }
    void Swap(ComPtr& other) noexcept { std::swap(m_p, other.m_p); }

    // Writes a new reference into an out-parameter.
    HRESULT CopyTo(T** out) const noexcept {
        if (!out) return E_POINTER;
        *out = m_p;
        if (m_p) m_p->AddRef();
        return S_OK;
    }
    template <class U>
    HRESULT As(ComPtr<U>& out) const noexcept {
        if (!m_p) return E_POINTER;
        return m_p->QueryInterface(__uuidof(U), reinterpret_cast<void**>(out.Out()));
    }
    HRESULT As(REFIID iid, void** out) const noexcept {
        if (!m_p) return E_POINTER;
        return m_p->QueryInterface(iid, out);
    }

private:
    void AddRefIfAny() noexcept {
        if (m_p) m_p->AddRef();
    }

    T* m_p = nullptr;
};

template <class T, class U>
bool operator==(const ComPtr<T>& a, const ComPtr<U>& b) noexcept {
    return a.Get() == b.Get();
}
template <class T>
bool operator==(const ComPtr<T>& a, std::nullptr_t) noexcept {
    return a.Get() == nullptr;
}

}  // namespace winlib

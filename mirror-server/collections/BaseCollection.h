#pragma once
#include <windows.h>
#include <oaidl.h>

#include <utility>
#include <vector>

#include "ComPtr.h"
#include "Enumerators.h"
#include "Guard.h"
#include "Variant.h"

// The behaviour every collection of the automation model shares: an ordered
// snapshot of item pointers, each holding one reference, filled by the code
// that builds the collection and never refreshed. Not locked: a collection
// is filled on its builder's thread before anyone else sees it.
//
// Remove counts from 0 while Item counts from 1, as the interfaces have
// always done.
template <class Item>
class BaseCollection {
public:
    HRESULT CountOf(long* count) const noexcept {
        if (!count) return E_POINTER;
        *count = static_cast<long>(m_items.size());
        return S_OK;
    }

    // A null item is refused, so Item never hands out (or AddRefs) null.
    HRESULT AddItem(Item* item) noexcept {
        if (!item) return E_INVALIDARG;
        return winlib::Guarded([&] {
            m_items.emplace_back(item);
            return S_OK;
        });
    }

    HRESULT RemoveAt(long index) noexcept {
        if (index < 0 || index >= static_cast<long>(m_items.size())) return E_INVALIDARG;
        // Released after the vector is consistent again.
        winlib::ComPtr<Item> leaving = std::move(m_items[static_cast<size_t>(index)]);
        m_items.erase(m_items.begin() + index);
        return S_OK;
    }

    HRESULT RemoveAllItems() noexcept {
        std::vector<winlib::ComPtr<Item>> leaving;
        leaving.swap(m_items);
        return S_OK;
    }

    HRESULT ItemAt(long index, Item** out) const noexcept {
        if (out) *out = nullptr;
        if (index < 1 || index > static_cast<long>(m_items.size())) return E_INVALIDARG;
        if (!out) return E_POINTER;
        return m_items[static_cast<size_t>(index - 1)].CopyTo(out);
    }

    // An IEnumVARIANT over a snapshot of the items, each a VT_DISPATCH
    // holding its own reference, handed out as its IUnknown.
    HRESULT NewEnum(IUnknown** out) const noexcept {
        if (!out) return E_POINTER;
        *out = nullptr;
        std::vector<winlib::Variant> values;
        HRESULT hr = winlib::Guarded([&] {
            values.reserve(m_items.size());
            for (const auto& item : m_items) values.emplace_back(static_cast<IDispatch*>(item.Get()));
            return S_OK;
        });
        if (FAILED(hr)) return hr;
        winlib::ComPtr<IEnumVARIANT> enumerator;
        hr = winlib::CreateVariantEnum(std::move(values), enumerator);
        if (FAILED(hr)) return hr;
        return enumerator->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
    }

private:
    std::vector<winlib::ComPtr<Item>> m_items;
};

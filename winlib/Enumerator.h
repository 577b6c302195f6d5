/*
 * A COM enumerator whose items sit in a shared, read-only vector, with its own cursor into it.
 * Create moves the items into that vector once. Next copies items at the cursor through
 * Policy::CopyOut, and Skip and Reset move the cursor. Clone shares the vector, so the items and
 * any references they hold last until the last sharing enumerator goes.
 */
#pragma once
#include <windows.h>
#include <memory>
#include <span>
#include <vector>

#include "ComObject.h"

namespace winlib {

// An enumerator (IEnumVARIANT, IEnumConnections, ...) over a snapshot taken
// when it was made. Clones share the snapshot, which nobody changes. The
// policy copies one held item out to a caller's element and clears such an
// element again.
template <class EnumInterface, class Element, class Holder, class Policy>
class SnapshotEnum : public ObjectRoot, public EnumInterface {
public:
    using Items = std::vector<Holder>;

    SnapshotEnum(std::shared_ptr<const Items> items, size_t position) noexcept
        : m_items(std::move(items)), m_position(position) {}

    static std::span<const InterfaceEntry> Interfaces() {
        static const InterfaceEntry table[] = {Entry<SnapshotEnum, EnumInterface>()};
        return table;
    }

    STDMETHODIMP Next(ULONG count, Element* out, ULONG* fetched) override {
        if (!out) return E_POINTER;
        // Only a one-item fetch may leave out fetched.
        if (count != 1 && !fetched) return E_POINTER;
        const Items& items = *m_items;
        ULONG done = 0;
        while (done < count && m_position < items.size()) {
            HRESULT hr = Policy::CopyOut(&out[done], items[m_position]);
            // Items already copied are cleared, so the caller gets none and fetched reports 0.
            if (FAILED(hr)) {
                while (done > 0) Policy::Clear(&out[--done]);
                if (fetched) *fetched = 0;
                return hr;
            }
            ++done;
            ++m_position;
        }
        if (fetched) *fetched = done;
        // Example: with three items at position 2, a count of 2 copies one item and gives S_FALSE.
        return done == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        size_t left = m_items->size() - m_position;
        // Example: with three items at position 2, Skip(5) finds 1 left, so it moves the cursor to
        // 3 and answers S_FALSE.
        if (count > left) {
            m_position = m_items->size();
            return S_FALSE;
        }
        m_position += count;
        return S_OK;
    }
    STDMETHODIMP Reset() override {
        m_position = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(EnumInterface** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        ObjectPtr<SnapshotEnum> copy;
        // The clone starts at this cursor and then moves on its own.
        HRESULT hr = CreateObject<SnapshotEnum>(copy, m_items, m_position);
        if (FAILED(hr)) return hr;
        *out = static_cast<EnumInterface*>(copy.Detach());
        return S_OK;
    }

    // Makes an enumerator over the given items; hands out its interface.
    static HRESULT Create(Items items, ComPtr<EnumInterface>& out) noexcept {
        out.Reset();
        std::shared_ptr<const Items> shared;
        try {
            shared = std::make_shared<const Items>(std::move(items));
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        ObjectPtr<SnapshotEnum> object;
        HRESULT hr = CreateObject<SnapshotEnum>(object, std::move(shared), size_t{0});
        if (FAILED(hr)) return hr;
        out.Attach(static_cast<EnumInterface*>(object.Detach()));
        return S_OK;
    }

private:
    std::shared_ptr<const Items> m_items;
    size_t m_position;
};

}  // namespace winlib

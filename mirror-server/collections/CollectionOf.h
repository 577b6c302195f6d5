#pragma once
#include <windows.h>

#include <span>

#include "BaseCollection.h"
#include "ComObject.h"
#include "Dispatch.h"

// A COM collection class: the dual collection interface (IDispatch answered
// from the module's type library) over BaseCollection of its item
// interface. Every collection interface has the same six members.
template <class Derived, class CollectionInterface, class Item>
class CollectionOf : public winlib::ObjectRoot,
                     public winlib::Dispatch<CollectionInterface>,
                     public BaseCollection<Item> {
public:
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {
            winlib::Entry<Derived, CollectionInterface>(),
            winlib::Entry<Derived, IDispatch, CollectionInterface>(),
        };
        return table;
    }

    STDMETHODIMP get_Count(long* count) override { return this->CountOf(count); }
    STDMETHODIMP Add(Item* item) override { return this->AddItem(item); }
    STDMETHODIMP Remove(long index) override { return this->RemoveAt(index); }
    STDMETHODIMP RemoveAll() override { return this->RemoveAllItems(); }
    STDMETHODIMP get_Item(long index, Item** out) override { return this->ItemAt(index, out); }
    STDMETHODIMP get__NewEnum(IUnknown** out) override { return this->NewEnum(out); }
};

#pragma once
#include <span>

#include "ComObject.h"
#include "Dispatch.h"
#include "NotImplementedMember.h"

// A class that exists only so its interface can be handed out: every member
// answers E_NOTIMPL (declared with KV_NOT_IMPLEMENTED).
template <class Derived, class Interface>
class NotImplementedObject : public winlib::ObjectRoot, public winlib::Dispatch<Interface> {
public:
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {
            winlib::Entry<Derived, Interface>(),
            winlib::Entry<Derived, IDispatch, Interface>(),
        };
        return table;
    }
};

#pragma once
#include <windows.h>

#include "ConnectionPointContainer.h"
#include "EventArguments.h"
#include "EventDispids.h"
#include "RelvabindLib.h"

// The firing operation of the root object's _ISkypeCollEvents connection
// point. T derives from winlib::ConnectionPointContainer built with
// DIID__ISkypeCollEvents. The event carries the account handle and the
// status, although the library declares only the status: the plug-in's
// handler takes exactly these two.
template <class T>
class CProxy_ISkypeCollEvents {
public:
    HRESULT Fire_OnChangeOnlineStatus(BSTR handle, long status) noexcept {
        winlib::ConnectionPoint* point = static_cast<T*>(this)->PointFor(DIID__ISkypeCollEvents);
        if (!point) return S_OK;
        const winlib::Variant args[] = {EventArgument(handle), EventArgument(status)};
        return point->InvokeSinks(skype_coll_events::OnChangeOnlineStatus, args);
    }
};

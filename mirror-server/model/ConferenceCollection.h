#pragma once
#include "NotImplementedObject.h"
#include "RelvabindLib.h"

// Not a collection of this server: even Count and Item answer E_NOTIMPL.
class ConferenceCollection : public NotImplementedObject<ConferenceCollection, IConferenceCollection> {
public:
    KV_NOT_IMPLEMENTED(get_Count, LONG*)
    KV_NOT_IMPLEMENTED(Add, IConference*)
    KV_NOT_IMPLEMENTED(Remove, LONG)
    KV_NOT_IMPLEMENTED(RemoveAll)
    KV_NOT_IMPLEMENTED(get_Item, LONG, IConference**)
    KV_NOT_IMPLEMENTED(get__NewEnum, IUnknown**)
};

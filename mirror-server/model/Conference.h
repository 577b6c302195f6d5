/*
 * Declares IConference's id getter, its two call collections and its three call-control methods as
 * KV_NOT_IMPLEMENTED entries.
 */
#pragma once
#include "NotImplementedObject.h"
#include "RelvabindLib.h"

class Conference : public NotImplementedObject<Conference, IConference> {
public:
    KV_NOT_IMPLEMENTED(get_Id, LONG*)
    KV_NOT_IMPLEMENTED(get_Calls, ICallCollection**)
    KV_NOT_IMPLEMENTED(get_ActiveCalls, ICallCollection**)
    KV_NOT_IMPLEMENTED(Hold)
    KV_NOT_IMPLEMENTED(Resume)
    KV_NOT_IMPLEMENTED(Finish)
};

/*
 * A Participant object whose four members all answer E_NOTIMPL; it exists only so IParticipant can
 * be handed out.
 */
#pragma once
#include "NotImplementedObject.h"
#include "RelvabindLib.h"

class Participant : public NotImplementedObject<Participant, IParticipant> {
public:
    KV_NOT_IMPLEMENTED(get_Handle, BSTR*)
    KV_NOT_IMPLEMENTED(get_DisplayName, BSTR*)
    KV_NOT_IMPLEMENTED(get_CallType, TCallType*)
    KV_NOT_IMPLEMENTED(get_CallStatus, TCallStatus*)
};

/*
 * Declares the six ICommand properties as get_/put_ pairs, each a KV_NOT_IMPLEMENTED entry with
 * its value type, on a NotImplementedObject base. The class gives none of them a body of its own.
 */
#pragma once
#include "NotImplementedObject.h"
#include "RelvabindLib.h"

class Command : public NotImplementedObject<Command, ICommand> {
public:
    KV_NOT_IMPLEMENTED(get_Id, LONG*)
    KV_NOT_IMPLEMENTED(put_Id, LONG)
    KV_NOT_IMPLEMENTED(get_Timeout, LONG*)
    KV_NOT_IMPLEMENTED(put_Timeout, LONG)
    KV_NOT_IMPLEMENTED(get_Blocking, VARIANT_BOOL*)
    KV_NOT_IMPLEMENTED(put_Blocking, VARIANT_BOOL)
    KV_NOT_IMPLEMENTED(get_Command, BSTR*)
    KV_NOT_IMPLEMENTED(put_Command, BSTR)
    KV_NOT_IMPLEMENTED(get_Reply, BSTR*)
    KV_NOT_IMPLEMENTED(put_Reply, BSTR)
    KV_NOT_IMPLEMENTED(get_Expected, BSTR*)
    KV_NOT_IMPLEMENTED(put_Expected, BSTR)
};

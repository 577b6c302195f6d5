/*
 * Hands out IPluginEvent; both its members answer E_NOTIMPL.
 */
#pragma once
#include "NotImplementedObject.h"
#include "RelvabindLib.h"

class PluginEvent : public NotImplementedObject<PluginEvent, IPluginEvent> {
public:
    KV_NOT_IMPLEMENTED(get_Id, BSTR*)
    KV_NOT_IMPLEMENTED(Delete)
};

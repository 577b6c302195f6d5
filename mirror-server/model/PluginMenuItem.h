/*
 * Hands out IPluginMenuItem; its five members (a getter, three setters and Delete) all answer
 * E_NOTIMPL without touching their arguments.
 */
#pragma once
#include "NotImplementedObject.h"
#include "RelvabindLib.h"

class PluginMenuItem : public NotImplementedObject<PluginMenuItem, IPluginMenuItem> {
public:
    KV_NOT_IMPLEMENTED(get_Id, BSTR*)
    KV_NOT_IMPLEMENTED(put_Caption, BSTR)
    KV_NOT_IMPLEMENTED(put_Hint, BSTR)
    KV_NOT_IMPLEMENTED(put_Enabled, VARIANT_BOOL)
    KV_NOT_IMPLEMENTED(Delete)
};

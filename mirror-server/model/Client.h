/*
 * Declares the members of the IClient interface on a class built from the NotImplementedObject
 * template. The template gets the class itself and the interface, the same pair DataObject takes
 * as Derived and Interface. No member has a body here: each is one KV_NOT_IMPLEMENTED entry.
 */
#pragma once
#include "NotImplementedObject.h"
#include "RelvabindLib.h"

/* The base is given Client and IClient, so it is told both the class it serves and the interface
   that class answers. */
class Client : public NotImplementedObject<Client, IClient> {
public:
    /* Each entry names the method and then its parameter types in order, with out parameters last
       as pointers. Get_ and put_ pairs are the two sides of one property, as with Wallpaper. */
    KV_NOT_IMPLEMENTED(Start)
    KV_NOT_IMPLEMENTED(Minimize)
    KV_NOT_IMPLEMENTED(Shutdown)
    KV_NOT_IMPLEMENTED(get_IsRunning, VARIANT_BOOL*)
    KV_NOT_IMPLEMENTED(OpenProfileDialog)
    KV_NOT_IMPLEMENTED(OpenUserInfoDialog, BSTR)
    KV_NOT_IMPLEMENTED(OpenConferenceDialog)
    KV_NOT_IMPLEMENTED(OpenSearchDialog)
    KV_NOT_IMPLEMENTED(OpenOptionsDialog, BSTR)
    KV_NOT_IMPLEMENTED(OpenCallHistoryTab)
    KV_NOT_IMPLEMENTED(OpenContactsTab)
    KV_NOT_IMPLEMENTED(OpenDialpadTab)
    KV_NOT_IMPLEMENTED(OpenSendContactsDialog, BSTR)
    KV_NOT_IMPLEMENTED(OpenBlockedUsersDialog)
    KV_NOT_IMPLEMENTED(OpenImportContactsWizard)
    KV_NOT_IMPLEMENTED(OpenGettingStartedWizard)
    KV_NOT_IMPLEMENTED(OpenAuthorizationDialog, BSTR)
    KV_NOT_IMPLEMENTED(OpenDialog, BSTR)
    KV_NOT_IMPLEMENTED(OpenVideoTestDialog)
    KV_NOT_IMPLEMENTED(OpenAddContactDialog, BSTR)
    KV_NOT_IMPLEMENTED(OpenMessageDialog, BSTR, BSTR)
    KV_NOT_IMPLEMENTED(OpenFileTransferDialog, BSTR, BSTR)
    KV_NOT_IMPLEMENTED(Focus)
    KV_NOT_IMPLEMENTED(ButtonPressed, BSTR)
    KV_NOT_IMPLEMENTED(ButtonReleased, BSTR)
    KV_NOT_IMPLEMENTED(OpenSmsDialog, BSTR)
    KV_NOT_IMPLEMENTED(CreateEvent, BSTR, BSTR, BSTR, IPluginEvent**)
    KV_NOT_IMPLEMENTED(CreateMenuItem, BSTR, TPluginContext, BSTR, BSTR, IPluginMenuItem**)
    KV_NOT_IMPLEMENTED(get_Wallpaper, BSTR*)
    KV_NOT_IMPLEMENTED(put_Wallpaper, BSTR)
    KV_NOT_IMPLEMENTED(OpenLiveTab)
};

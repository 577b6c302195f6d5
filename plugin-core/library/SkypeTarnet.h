#pragma once
#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

// The small interface a messenger that hosts the plug-in itself gets from
// the export DllInitSkypeTarnet: {15BA80F6-02D0-47C9-AF51-4565B454E8B6},
// members in this order after IUnknown's.
struct ISkypeTarnet : public IUnknown {
    // Opens the history window; `context` must point to 0.
    virtual HRESULT STDMETHODCALLTYPE Open(LONG* context) = 0;
    // Both arguments are ignored.
    virtual HRESULT STDMETHODCALLTYPE ShowSettingsDlg(LONG first, LONG second) = 0;
    virtual HRESULT STDMETHODCALLTYPE Finalize() = 0;
};
extern "C" const IID IID_ISkypeTarnet;
__CRT_UUID_DECL(ISkypeTarnet, 0x15ba80f6, 0x02d0, 0x47c9, 0xaf, 0x51, 0x45, 0x65, 0xb4, 0x54, 0xe8, 0xb6)

// Makes the plug-in object in messenger-host mode: the host's name, its
// callback interface (not reference-counted; only kept) and its second
// string (empty when the host gave none). Answers the object's ISkypeTarnet
// with one reference for the caller, or null. Must not throw.
using SkypeTarnetFactory = ISkypeTarnet* (*)(BSTR hostName, void* hostInterface, BSTR secondString);

// The factory DllInitSkypeTarnet uses; none (null) is installed until the
// plug-in object exists, and DllInitSkypeTarnet then answers null.
void SetSkypeTarnetFactory(SkypeTarnetFactory factory);

// DllInitSkypeTarnet's work: the strings wrapped as automation strings (a
// null one as empty), the factory's object into `out` (null without one).
void InitSkypeTarnet(const wchar_t* hostName, void* hostInterface, ISkypeTarnet** out, const wchar_t* secondString);

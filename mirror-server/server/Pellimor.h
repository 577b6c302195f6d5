#pragma once
#include <windows.h>

#include <map>
#include <mutex>
#include <string>

#include "ComObject.h"
#include "ConnectionPointContainer.h"
#include "DispEventSink.h"
#include "Dispatch.h"
#include "RelvabindLib.h"
#include "SkypeCollEvents.h"

class Pellimor;

// Listens to one account's AttachmentStatus and hands it to the root. Holds
// the root weakly (the root holds the proxy): the root detaches it before
// it goes.
class PellimorEventProxy {
public:
    explicit PellimorEventProxy(Pellimor& root);
    ~PellimorEventProxy();
    PellimorEventProxy(const PellimorEventProxy&) = delete;
    PellimorEventProxy& operator=(const PellimorEventProxy&) = delete;

    HRESULT Connect(IUnknown* account);
    void Disconnect(IUnknown* account);
    void OnAttachmentStatus(BSTR handle, long status);

private:
    using Sink = winlib::DispEventSink<PellimorEventProxy, &DIID__ISkypeEvents>;
    Pellimor& m_root;
    winlib::ObjectPtr<Sink> m_sink;
};

// The root object: every account found below the messenger's folder, the
// account the client should follow, and each account's attachment changes
// raised again on _ISkypeCollEvents.
class Pellimor : public winlib::ObjectRoot,
                 public winlib::Dispatch<IPellimor>,
                 public winlib::ConnectionPointContainer,
                 public CProxy_ISkypeCollEvents<Pellimor> {
public:
    Pellimor();
    static std::span<const winlib::InterfaceEntry> Interfaces();
    HRESULT FinalConstruct();
    void FinalRelease();

    // Called by a proxy on the thread the account fired on.
    HRESULT Fire_AttachmentStatus(BSTR profile, long status);

    STDMETHODIMP get_Skypes(ISkypeCollection** out) override;
    STDMETHODIMP get_FirstOnlineSkype(ISkype** out) override;
    STDMETHODIMP get_FirstSkype(ISkype** out) override;

private:
    struct Account {
        winlib::ComPtr<ISkype> skype;
        std::unique_ptr<PellimorEventProxy> proxy;
    };
    std::map<std::wstring, Account> m_accounts;  // by account name
    std::mutex m_currentLock;                     // guards m_current; never held while firing
    winlib::ComPtr<ISkype> m_current;
};

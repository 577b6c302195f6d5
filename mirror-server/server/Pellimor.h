#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AccountDiscovery.h"
#include "AccountWatch.h"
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
// raised again on _ISkypeCollEvents. While it has no account to give the
// client, it looks for accounts that appear later (AccountWatch) and takes
// each one in as if found at the start; one that is online is announced as
// available on _ISkypeCollEvents, as when an account comes online.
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
    // Creates and initialises the account objects of the list that are not
    // taken in yet; returns those added.
    std::vector<winlib::ComPtr<ISkype>> TakeIn(const AccountList& found);
    // The accounts in name order, as they are now.
    std::vector<std::pair<std::wstring, winlib::ComPtr<ISkype>>> Accounts() const;
    bool HasCurrent();
    void LookForNewAccounts();

    mutable std::mutex m_accountsLock;            // guards m_accounts; never held while calling an account
    std::map<std::wstring, Account> m_accounts;  // by account name
    std::mutex m_currentLock;                     // guards m_current; never held while firing
    winlib::ComPtr<ISkype> m_current;
    std::unique_ptr<AccountWatch> m_watch;
};

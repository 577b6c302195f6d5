#include "Pellimor.h"

#include <array>

#include "AccountDiscovery.h"
#include "BStr.h"
#include "Collections.h"
#include "DebugTrace.h"
#include "EventArguments.h"
#include "EventDispids.h"
#include "FavoriteProfile.h"
#include "Guard.h"
#include "Skype.h"

namespace {

const winlib::SinkMapEntry<PellimorEventProxy> kProxyMap[] = {
    winlib::SinkEntry<&PellimorEventProxy::OnAttachmentStatus>(skype_events::AttachmentStatus),
};

bool IsOnline(ISkype* skype) {
    TOnlineStatus status = olsUnknown;
    return SUCCEEDED(skype->get_SkypeStatus(&status)) && status == olsOnline;
}

}  // namespace

PellimorEventProxy::PellimorEventProxy(Pellimor& root)
    : m_root(root), m_sink(winlib::MakeObject<Sink>(*this, Sink::Map(kProxyMap))) {}

PellimorEventProxy::~PellimorEventProxy() {
    if (m_sink) m_sink->Detach();
}

HRESULT PellimorEventProxy::Connect(IUnknown* account) {
    if (!m_sink) return E_OUTOFMEMORY;
    return m_sink->Advise(account);
}

void PellimorEventProxy::Disconnect(IUnknown* account) {
    if (m_sink && m_sink->IsAdvised()) m_sink->Unadvise(account);
}

void PellimorEventProxy::OnAttachmentStatus(BSTR handle, long status) { m_root.Fire_AttachmentStatus(handle, status); }

Pellimor::Pellimor() : winlib::ConnectionPointContainer({&DIID__ISkypeCollEvents}) {}

std::span<const winlib::InterfaceEntry> Pellimor::Interfaces() {
    static const winlib::InterfaceEntry table[] = {
        winlib::Entry<Pellimor, IPellimor>(),
        winlib::Entry<Pellimor, IDispatch, IPellimor>(),
        winlib::Entry<Pellimor, IConnectionPointContainer>(),
    };
    return table;
}

HRESULT Pellimor::FinalConstruct() {
    TakeIn(DiscoverAccounts());
    m_watch = std::make_unique<AccountWatch>([this] { return !HasCurrent(); }, [this] { LookForNewAccounts(); });
    m_watch->Start();
    return S_OK;
}

std::vector<winlib::ComPtr<ISkype>> Pellimor::TakeIn(const AccountList& found) {
    std::vector<winlib::ComPtr<ISkype>> added;
    for (const auto& [name, mainDbPath] : found) {
        {
            std::lock_guard<std::mutex> guard(m_accountsLock);
            if (m_accounts.count(name)) continue;
        }
        winlib::ObjectPtr<Skype> object;
        if (FAILED(winlib::CreateObject<Skype>(object))) continue;
        Account account;
        if (FAILED(object->QueryInterface(__uuidof(ISkype), reinterpret_cast<void**>(account.skype.Out())))) continue;
        const winlib::BStr profile(ProfileTextOf(name));
        const winlib::BStr path(mainDbPath);
        account.skype->InitializeSkype(profile.Get(), path.Get());
        account.proxy = std::make_unique<PellimorEventProxy>(*this);
        account.proxy->Connect(account.skype.Get());
        added.push_back(account.skype);
        std::lock_guard<std::mutex> guard(m_accountsLock);
        m_accounts.emplace(name, std::move(account));
    }
    return added;
}

bool Pellimor::HasCurrent() {
    std::lock_guard<std::mutex> guard(m_currentLock);
    return static_cast<bool>(m_current);
}

void Pellimor::LookForNewAccounts() {
    // A client may let the root go inside an announcement below: the root
    // lives until the look has ended, and may go then, on this thread. A
    // root whose last reference went on another thread is being destroyed
    // (its destructor waits for this thread): nothing is looked for.
    auto* object = static_cast<winlib::ComObject<Pellimor>*>(this);  // made only by CreateObject
    if (!object->TryAddRef()) return;
    winlib::ObjectPtr<Pellimor> self;
    self.Attach(object);
    for (const winlib::ComPtr<ISkype>& account : TakeIn(DiscoverAccounts())) {
        winlib::BStr handle;
        account->get_CurrentUserHandle(handle.Out());
        DebugTrace("New account %s\n", TraceText(handle.Get()).c_str());
        // One not online yet is announced by its own watcher once it is.
        if (IsOnline(account.Get())) Fire_AttachmentStatus(handle.Get(), apiAttachAvailable);
    }
}

std::vector<std::pair<std::wstring, winlib::ComPtr<ISkype>>> Pellimor::Accounts() const {
    std::lock_guard<std::mutex> guard(m_accountsLock);
    std::vector<std::pair<std::wstring, winlib::ComPtr<ISkype>>> accounts;
    for (const auto& [name, account] : m_accounts) accounts.emplace_back(name, account.skype);
    return accounts;
}

void Pellimor::FinalRelease() {
    // No account is taken in from here on.
    m_watch.reset();
    for (auto& [name, account] : m_accounts) {
        if (account.proxy) account.proxy->Disconnect(account.skype.Get());
        account.proxy.reset();
    }
    {
        std::lock_guard<std::mutex> guard(m_currentLock);
        m_current = nullptr;
    }
    m_accounts.clear();
}

HRESULT Pellimor::Fire_AttachmentStatus(BSTR profile, long status) {
    return winlib::Guarded([&] {
        if (status == apiAttachNotAvailable) {
            winlib::ComPtr<ISkype> dropped;
            std::lock_guard<std::mutex> guard(m_currentLock);
            if (m_current) {
                winlib::BStr handle;
                if (SUCCEEDED(m_current->get_CurrentUserHandle(handle.Out())) &&
                    handle.View() == winlib::BStr::CopyOf(profile).View())
                    dropped = std::move(m_current);
            }
        }
        DebugTrace("SkypeCollection::Fire_AttachmentStatus, profile = %s, status = %d\n", TraceText(profile).c_str(),
                   static_cast<int>(status));
        return Fire_OnChangeOnlineStatus(profile, status);
    });
}

STDMETHODIMP Pellimor::get_Skypes(ISkypeCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        winlib::ObjectPtr<SkypeCollection> collection;
        HRESULT hr = winlib::CreateObject<SkypeCollection>(collection);
        if (FAILED(hr)) return hr;
        for (const auto& [name, skype] : Accounts()) {
            hr = collection->Add(skype.Get());
            if (FAILED(hr)) return hr;
        }
        return collection->QueryInterface(__uuidof(ISkypeCollection), reinterpret_cast<void**>(out));
    });
}

STDMETHODIMP Pellimor::get_FirstOnlineSkype(ISkype** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        {
            std::lock_guard<std::mutex> guard(m_currentLock);
            if (m_current) return m_current.CopyTo(out);
        }
        std::wstring favourite;
        const bool hasFavourite = favorite_profile::ReadFavoriteProfile(favourite) && !favourite.empty();
        winlib::ComPtr<ISkype> chosen;
        for (const auto& [name, skype] : Accounts()) {
            if (hasFavourite && name != favourite) continue;
            if (IsOnline(skype.Get())) chosen = skype;
            if (hasFavourite || chosen) break;
        }
        std::lock_guard<std::mutex> guard(m_currentLock);
        if (chosen) m_current = chosen;
        return m_current.CopyTo(out);
    });
}

STDMETHODIMP Pellimor::get_FirstSkype(ISkype** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const auto accounts = Accounts();
    if (accounts.empty()) return S_OK;
    return accounts.front().second.CopyTo(out);
}

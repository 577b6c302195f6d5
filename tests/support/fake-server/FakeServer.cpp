// A stand-in for the server library Relvabind.dll: a scripted root object
// and accounts with connection points, exported the way the plug-in binds
// to the real library, plus exports that script it and raise its events.
#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BStr.h"
#include "ComObject.h"
#include "ConnectionPointContainer.h"
#include "EventDispids.h"
#include "FakeMessenger.h"
#include "FakeServerExports.h"
#include "MessengerStubs.h"
#include "Variant.h"

namespace {

using winlib::ComPtr;
using winlib::ObjectPtr;

class FakeAccount;
class FakeRoot;

// times drops by one at each failing call, and at 0 the member succeeds again. -1 is never
// decremented, so every call fails.
struct Failure {
    HRESULT hr = S_OK;
    long times = 0;  // -1: every call
};

// status is what AttachmentStatus answers. Attach copies attachStatus into status and raises the
// event only when attachFires is set.
struct AccountScript {
    std::wstring handle;
    std::wstring user;
    long status = 0;
    long attachStatus = 0;
    bool attachFires = false;
};

// Everything the exports script, behind one lock that is never held while
// an event is raised or the probe runs.
struct State {
    std::mutex lock;
    ObjectPtr<FakeRoot> root;
    std::vector<ObjectPtr<FakeAccount>> accounts;
    std::vector<AccountScript> scripts;
    // Index into accounts for FirstOnlineSkype; it is only range-checked when that member runs, so
    // -1 or any out-of-range value means no account.
    int firstOnline = -1;
    std::map<std::wstring, Failure> failures;
    // Per-member call counts, raised before a scripted failure is applied, so failed calls are
    // counted too.
    std::map<std::wstring, long> calls;
    FakeServerProbe probe = nullptr;
    // Number of member calls for which the probe answered FALSE.
    long violations = 0;
};

// A function-local static, so one state is shared by every object of this module and exists before
// the first export call.
State& TheState() {
    static State state;
    return state;
}

// The prologue of every member: the probe, the count and a scripted failure.
HRESULT Enter(const wchar_t* member) {
    State& s = TheState();
    FakeServerProbe probe;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        probe = s.probe;
    }
    // With no probe set, every call counts as fine.
    const bool fine = probe ? probe() != FALSE : true;
    std::lock_guard<std::mutex> guard(s.lock);
    if (!fine) ++s.violations;
    ++s.calls[member];
    auto found = s.failures.find(member);
    if (found == s.failures.end() || found->second.times == 0) return S_OK;
    if (found->second.times > 0) --found->second.times;
    return found->second.hr;
}

// Returns a copy, so the caller works from a consistent snapshot after the lock is released. An
// out-of-range index yields a default script with empty strings and status 0.
AccountScript ScriptOf(int index) {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (index < 0 || index >= static_cast<int>(s.scripts.size())) return {};
    return s.scripts[static_cast<size_t>(index)];
}

// The user object that CurrentUser returns. Each call builds a new one from the scripted user
// handle, so a later SetAccount does not change objects already handed out.
class FakeAccountUser : public winlib::ObjectRoot, public fakemessenger::UserStub {
public:
    explicit FakeAccountUser(std::wstring handle) : m_handle(std::move(handle)) {}
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {
            winlib::Entry<FakeAccountUser, IUser>(),
            winlib::Entry<FakeAccountUser, IDispatch, IUser>(),
        };
        return table;
    }
    STDMETHODIMP get_Handle(BSTR* out) override {
        HRESULT hr = Enter(L"Handle");
        if (FAILED(hr)) return hr;
        if (!out) return E_POINTER;
        return winlib::BStr(m_handle).CopyTo(out);
    }

private:
    std::wstring m_handle;
};

// Stores only its index, and every getter reads the script at that index, so script changes show
// on the next call. Events go out through its single _ISkypeEvents connection point.
class FakeAccount : public winlib::ObjectRoot, public fakemessenger::SkypeStub, public winlib::ConnectionPointContainer {
public:
    explicit FakeAccount(int index) : ConnectionPointContainer({&DIID__ISkypeEvents}), m_index(index) {}
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {
            winlib::Entry<FakeAccount, ISkype>(),
            winlib::Entry<FakeAccount, IDispatch, ISkype>(),
            winlib::Entry<FakeAccount, IConnectionPointContainer>(),
        };
        return table;
    }

    STDMETHODIMP get_CurrentUserHandle(BSTR* out) override {
        HRESULT hr = Enter(L"CurrentUserHandle");
        if (FAILED(hr)) return hr;
        if (!out) return E_POINTER;
        return winlib::BStr(ScriptOf(m_index).handle).CopyTo(out);
    }
    STDMETHODIMP get_CurrentUser(IUser** out) override {
        HRESULT hr = Enter(L"CurrentUser");
        if (FAILED(hr)) return hr;
        if (!out) return E_POINTER;
        *out = nullptr;
        auto user = winlib::MakeObject<FakeAccountUser>(ScriptOf(m_index).user);
        if (!user) return E_OUTOFMEMORY;
        return ComPtr<IUser>(user).CopyTo(out);
    }
    STDMETHODIMP get_AttachmentStatus(TAttachmentStatus* out) override {
        HRESULT hr = Enter(L"AttachmentStatus");
        if (FAILED(hr)) return hr;
        if (!out) return E_POINTER;
        *out = static_cast<TAttachmentStatus>(ScriptOf(m_index).status);
        return S_OK;
    }
    // Status is updated and copied under the lock, and the event is raised only after the guard's
    // block ends. Because std::mutex is not recursive, a sink calling back into any member would
    // otherwise block in Enter.
    STDMETHODIMP Attach(LONG, VARIANT_BOOL) override {
        HRESULT hr = Enter(L"Attach");
        if (FAILED(hr)) return hr;
        AccountScript script;
        {
            State& s = TheState();
            std::lock_guard<std::mutex> guard(s.lock);
            AccountScript& stored = s.scripts[static_cast<size_t>(m_index)];
            stored.status = stored.attachStatus;
            script = stored;
        }
        // The real server raises the change on the caller's own thread.
        if (script.attachFires) FireAttachment(script.handle, script.status);
        return S_OK;
    }
    // Answers an empty string with S_OK unless a failure is scripted.
    STDMETHODIMP get_SkypeDbPath(BSTR* out) override {
        HRESULT hr = Enter(L"SkypeDbPath");
        if (FAILED(hr)) return hr;
        if (!out) return E_POINTER;
        return winlib::BStr(L"").CopyTo(out);
    }
    // These two only count the call and return any scripted failure.
    STDMETHODIMP StartSincMessage() override { return Enter(L"StartSincMessage"); }
    STDMETHODIMP StopSincMessage() override { return Enter(L"StopSincMessage"); }

    // Sinks receive the arguments in array order: handle first, then status.
    HRESULT FireAttachment(const std::wstring& handle, long status) {
        const winlib::Variant args[] = {winlib::Variant(handle), winlib::Variant(status)};
        return Raise(skype_events::AttachmentStatus, args);
    }
    // Returns what InvokeSinks returns for this account's sinks.
    HRESULT Raise(DISPID dispid, std::span<const winlib::Variant> args) {
        return PointFor(DIID__ISkypeEvents)->InvokeSinks(dispid, args);
    }

private:
    int m_index;
};

// The single root object handed out until reset. Only FirstOnlineSkype is scripted. The collection
// getters return E_NOTIMPL without going through Enter, so they are neither counted nor failable.
class FakeRoot : public winlib::ObjectRoot,
                 public fakemessenger::DispatchStub<IPellimor>,
                 public winlib::ConnectionPointContainer {
public:
    FakeRoot() : ConnectionPointContainer({&DIID__ISkypeCollEvents}) {}
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {
            winlib::Entry<FakeRoot, IPellimor>(),
            winlib::Entry<FakeRoot, IDispatch, IPellimor>(),
            winlib::Entry<FakeRoot, IConnectionPointContainer>(),
        };
        return table;
    }

    STDMETHODIMP get_Skypes(ISkypeCollection**) override { return E_NOTIMPL; }
    STDMETHODIMP get_FirstSkype(ISkype**) override { return E_NOTIMPL; }
    // Each call hands out another reference to the same stored account, so every caller shares its
    // connection point and sinks.
    STDMETHODIMP get_FirstOnlineSkype(ISkype** out) override {
        HRESULT hr = Enter(L"FirstOnlineSkype");
        if (FAILED(hr)) return hr;
        if (!out) return E_POINTER;
        *out = nullptr;
        State& s = TheState();
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.firstOnline < 0 || s.firstOnline >= static_cast<int>(s.accounts.size())) return S_OK;
        return ComPtr<ISkype>(s.accounts[static_cast<size_t>(s.firstOnline)]).CopyTo(out);
    }

    HRESULT Raise(DISPID dispid, std::span<const winlib::Variant> args) {
        return PointFor(DIID__ISkypeCollEvents)->InvokeSinks(dispid, args);
    }
};

// Returns its own reference, so the account stays alive while an event is raised even if Reset
// runs meanwhile. Returns null for an out-of-range index.
ObjectPtr<FakeAccount> AccountAt(int index) {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (index < 0 || index >= static_cast<int>(s.accounts.size())) return {};
    return s.accounts[static_cast<size_t>(index)];
}

// Created on first use and kept until Reset moves it out.
ObjectPtr<FakeRoot> Root() {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.root) s.root = winlib::MakeObject<FakeRoot>();
    return s.root;
}

// -1 means there is no point or enumeration failed. Each CONNECTDATA from Next holds a reference
// that is released here, so counting leaves the sinks' reference counts unchanged.
long CountSinks(winlib::ConnectionPoint* point) {
    ComPtr<IEnumConnections> connections;
    if (!point || FAILED(point->EnumConnections(connections.Out()))) return -1;
    long count = 0;
    CONNECTDATA data;
    while (connections->Next(1, &data, nullptr) == S_OK) {
        if (data.pUnk) data.pUnk->Release();
        ++count;
    }
    return count;
}

// Account -1 accepts only OnChangeOnlineStatus on the root. Otherwise the account must exist and
// the dispid must be one of the three cases. Anything else returns E_INVALIDARG without raising.
// For NewMessages, a=10 and b=12 arrive as args 10 then 12.
HRESULT FireNow(int account, long dispid, const std::wstring& text1, const std::wstring& text2, long a, long b) {
    if (account == -1) {
        if (dispid != skype_coll_events::OnChangeOnlineStatus) return E_INVALIDARG;
        const winlib::Variant args[] = {winlib::Variant(text1), winlib::Variant(a)};
        return Root()->Raise(dispid, args);
    }
    auto target = AccountAt(account);
    if (!target) return E_INVALIDARG;
    switch (dispid) {
        case skype_events::AttachmentStatus:
            return target->FireAttachment(text1, a);
        case skype_events::NewMessages: {
            const winlib::Variant args[] = {winlib::Variant(a), winlib::Variant(b)};
            return target->Raise(dispid, args);
        }
        case skype_events::ConversationDisplayname: {
            // The conversation is built from text1 as its handle and passed to sinks as an
            // IDispatch variant.
            auto conversation = fakemessenger::MakeConversation(text1, text2);
            const winlib::Variant args[] = {winlib::Variant(static_cast<IDispatch*>(conversation.Get())),
                                            winlib::Variant(text2)};
            return target->Raise(dispid, args);
        }
        default:
            return E_INVALIDARG;
    }
}

// Turns a null pointer into an empty string, so every export accepts null text.
std::wstring Text(const wchar_t* text) { return text ? text : L""; }

}  // namespace

extern "C" {

// The call is counted and may fail before the CLSID check, so a scripted failure wins even for an
// unknown class. For CLSID_Pellimor it returns the root itself, queried for iid, rather than a
// class factory.
HRESULT STDAPICALLTYPE DllGetClassObjectWithoutReg(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    HRESULT hr = Enter(L"DllGetClassObjectWithoutReg");
    if (FAILED(hr)) return hr;
    if (!IsEqualCLSID(clsid, CLSID_Pellimor)) return CLASS_E_CLASSNOTAVAILABLE;
    auto root = Root();
    if (!root) return E_OUTOFMEMORY;
    return root->QueryInterface(iid, out);
}

// The root and accounts are moved into locals and released when those locals go out of scope after
// the guard's block. The clear after the move turns the moved-from vector into a known empty one.
void WINAPI FakeServer_Reset() {
    State& s = TheState();
    ObjectPtr<FakeRoot> root;
    std::vector<ObjectPtr<FakeAccount>> accounts;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        root = std::move(s.root);
        accounts = std::move(s.accounts);
        s.accounts.clear();
        s.scripts.clear();
        s.firstOnline = -1;
        s.failures.clear();
        s.calls.clear();
        s.probe = nullptr;
        s.violations = 0;
    }
    // Released outside the lock.
}

// An account's index is its position in both vectors, which always grow together. New scripts
// start with attachStatus 0 and no event.
int WINAPI FakeServer_AddAccount(const wchar_t* handle, const wchar_t* user, long status) {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    const int index = static_cast<int>(s.accounts.size());
    s.accounts.push_back(winlib::MakeObject<FakeAccount>(index));
    s.scripts.push_back({Text(handle), Text(user), status, 0, false});
    return index;
}

// An unknown account is ignored. The attach fields are left as they were.
void WINAPI FakeServer_SetAccount(int account, const wchar_t* handle, const wchar_t* user, long status) {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (account < 0 || account >= static_cast<int>(s.scripts.size())) return;
    AccountScript& script = s.scripts[static_cast<size_t>(account)];
    script.handle = Text(handle);
    script.user = Text(user);
    script.status = status;
}

void WINAPI FakeServer_SetFirstOnline(int account) {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.firstOnline = account;
}

void WINAPI FakeServer_SetAttachResult(int account, long status, BOOL fire) {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (account < 0 || account >= static_cast<int>(s.scripts.size())) return;
    s.scripts[static_cast<size_t>(account)].attachStatus = status;
    s.scripts[static_cast<size_t>(account)].attachFires = fire != FALSE;
}

// Replaces any earlier failure for the same name, and times 0 disables it. Names are not checked,
// so an unknown name simply never matches.
void WINAPI FakeServer_FailMember(const wchar_t* member, HRESULT hr, long times) {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.failures[Text(member)] = {hr, times};
}

// A member never called reports 0.
long WINAPI FakeServer_Calls(const wchar_t* member) {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    auto found = s.calls.find(Text(member));
    return found == s.calls.end() ? 0 : found->second;
}

void WINAPI FakeServer_SetProbe(FakeServerProbe probe) {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.probe = probe;
}

long WINAPI FakeServer_ProbeViolations() {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.violations;
}

// The root always exists here because Root() creates it on demand. An unknown account reports -1.
long WINAPI FakeServer_SinkCount(int account) {
    if (account == -1) return CountSinks(Root()->PointFor(DIID__ISkypeCollEvents));
    auto target = AccountAt(account);
    return target ? CountSinks(target->PointFor(DIID__ISkypeEvents)) : -1;
}

// The strings are copied before any thread starts. The lambda captures by reference, which stays
// valid because join returns only after the thread ends. CoUninitialize runs only when
// CoInitializeEx succeeded, including S_FALSE, so the calls stay balanced.
HRESULT WINAPI FakeServer_Fire(int account, long dispid, const wchar_t* text1, const wchar_t* text2, long a, long b,
                               BOOL onNewMtaThread) {
    const std::wstring first = Text(text1), second = Text(text2);
    if (!onNewMtaThread) return FireNow(account, dispid, first, second, a, b);
    HRESULT result = E_UNEXPECTED;
    std::thread([&] {
        const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        result = FireNow(account, dispid, first, second, a, b);
        if (SUCCEEDED(init)) CoUninitialize();
    }).join();
    return result;
}

}  // extern "C"

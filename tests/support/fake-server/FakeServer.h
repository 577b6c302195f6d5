/*
 * Wraps the fake server's scripting exports for tests. The constructor loads the library from the
 * path the plug-in is given and looks up each export by name into a typed function pointer. It
 * then resets the fake. Every member forwards to one of those pointers, passing strings as wide C
 * strings. The library keeps one state for the whole process, so every FakeServer object drives
 * the same fake. Constructing a new one wipes whatever an earlier one scripted.
 */
#pragma once
#include <windows.h>

#include <string>

#include "FakeServerExports.h"

namespace testsupport {

// The fake server library, loaded by its full path (the module the plug-in
// binds to when given FakeServer::Path()), with its scripting exports.
// Construction resets the fake; the library stays loaded.
class FakeServer {
public:
    FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    // Full Windows path of tests-bin\fake-server\Relvabind.dll.
    static std::wstring Path();
    HMODULE Module() const { return m_module; }

    void Reset() const { m_reset(); }
    int AddAccount(const std::wstring& handle, const std::wstring& user, long status) const {
        return m_addAccount(handle.c_str(), user.c_str(), status);
    }
    void SetAccount(int account, const std::wstring& handle, const std::wstring& user, long status) const {
        m_setAccount(account, handle.c_str(), user.c_str(), status);
    }
    void SetFirstOnline(int account) const { m_setFirstOnline(account); }
    // true and false reach the export as BOOL 1 and 0.
    void SetAttachResult(int account, long status, bool fire) const { m_setAttachResult(account, status, fire); }
    // The default of -1 makes every later call fail until a reset or a new failure with times 0.
    void FailMember(const std::wstring& member, HRESULT hr, long times = -1) const {
        m_failMember(member.c_str(), hr, times);
    }
    long Calls(const std::wstring& member) const { return m_calls(member.c_str()); }
    void SetProbe(FakeServerProbe probe) const { m_setProbe(probe); }
    long ProbeViolations() const { return m_probeViolations(); }
    long SinkCount(int account) const { return m_sinkCount(account); }
    // Arguments are ordered differently from the export: text2 and b come last with defaults. For
    // example, Fire(alice, NewMessages, L"", 10, false, L"", 12) passes a=10 and b=12.
    HRESULT Fire(int account, long dispid, const std::wstring& text1, long a, bool onNewMtaThread,
                 const std::wstring& text2 = L"", long b = 0) const {
        return m_fire(account, dispid, text1.c_str(), text2.c_str(), a, b, onNewMtaThread);
    }

private:
    HMODULE m_module = nullptr;
    // Each pointer's type is taken from the export's declaration, so a changed signature fails to
    // compile here instead of misbehaving at the call.
    decltype(&FakeServer_Reset) m_reset = nullptr;
    decltype(&FakeServer_AddAccount) m_addAccount = nullptr;
    decltype(&FakeServer_SetAccount) m_setAccount = nullptr;
    decltype(&FakeServer_SetFirstOnline) m_setFirstOnline = nullptr;
    decltype(&FakeServer_SetAttachResult) m_setAttachResult = nullptr;
    decltype(&FakeServer_FailMember) m_failMember = nullptr;
    decltype(&FakeServer_Calls) m_calls = nullptr;
    decltype(&FakeServer_SetProbe) m_setProbe = nullptr;
    decltype(&FakeServer_ProbeViolations) m_probeViolations = nullptr;
    decltype(&FakeServer_SinkCount) m_sinkCount = nullptr;
    decltype(&FakeServer_Fire) m_fire = nullptr;
};

}  // namespace testsupport

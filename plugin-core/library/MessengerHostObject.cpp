#include "MessengerHostObject.h"

#include <span>

#include "BStr.h"
#include "ComObject.h"
#include "Seams.h"
#include "Trace.h"

namespace {

class MessengerHostObject : public winlib::ObjectRoot, public ISkypeTarnet {
public:
    MessengerHostObject(BSTR hostName, void* hostInterface, BSTR secondString)
        : m_hostName(winlib::BStr::CopyOf(hostName)),
          m_secondString(winlib::BStr::CopyOf(secondString)),
          m_host(hostInterface) {
        KV_TRACE_POINT("Quennel::Quennel");
        // Balanced only when it worked, and only on this thread.
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) m_comThread = GetCurrentThreadId();
        seams::ShowMessageBox(nullptr, L"Create Skype object failed", L"Caption", MB_ICONINFORMATION);
    }
    ~MessengerHostObject() {
        Shutdown();
        // The host's callback interface lies outside this system: its sixth
        // operation, with the host's name, is the farewell it expects.
        if (m_host) {
            using Farewell = void(STDMETHODCALLTYPE*)(void* self, BSTR name);
            (*reinterpret_cast<Farewell**>(m_host))[5](m_host, m_hostName.Get());
        }
    }

    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {winlib::Entry<MessengerHostObject, ISkypeTarnet>()};
        return table;
    }

    STDMETHODIMP Open(LONG* context) override {
        KV_TRACE_POINT("Quennel::Open");
        (void)context;  // no account: there is no history window to open
        return S_OK;
    }
    STDMETHODIMP ShowSettingsDlg(LONG, LONG) override {
        KV_TRACE_POINT("Quennel::ShowSettingsDlg");
        return S_OK;
    }
    STDMETHODIMP Finalize() override {
        KV_TRACE_POINT("Quennel::Finalize");
        Shutdown();
        static_cast<ISkypeTarnet*>(this)->Release();
        return S_OK;
    }

private:
    void Shutdown() {
        if (m_shutDown) return;
        m_shutDown = true;
        if (m_comThread != 0 && m_comThread == GetCurrentThreadId()) CoUninitialize();
    }

    winlib::BStr m_hostName;
    winlib::BStr m_secondString;
    void* m_host;
    DWORD m_comThread = 0;
    bool m_shutDown = false;
};

}  // namespace

ISkypeTarnet* MakeMessengerHostObject(BSTR hostName, void* hostInterface, BSTR secondString) {
    auto object = winlib::MakeObject<MessengerHostObject>(hostName, hostInterface, secondString);
    if (!object) return nullptr;
    ISkypeTarnet* result = object.Get();
    result->AddRef();  // the object's own reference, given up by Finalize
    result->AddRef();  // the caller's
    return result;
}

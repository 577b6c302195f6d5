#pragma once
#include <atomic>
#include <functional>
#include <span>
#include <string>

#include "ConnectionPointContainer.h"
#include "FakeMessenger.h"
#include "Variant.h"

namespace plugintest {

// The fake account with what the plug-in object and its event sink use
// besides names: its database path, its attachment status, counters of the
// message synchronisation switches, and a connection point for its events.
class EventSourceSkype : public fakemessenger::FakeSkype, public winlib::ConnectionPointContainer {
public:
    EventSourceSkype();
    static std::span<const winlib::InterfaceEntry> Interfaces();

    STDMETHODIMP get_SkypeDbPath(BSTR* out) override;
    STDMETHODIMP get_AttachmentStatus(TAttachmentStatus* out) override;
    STDMETHODIMP StartSincMessage() override;
    STDMETHODIMP StopSincMessage() override;

    // Raises an event on the calling thread (arguments in declaration order).
    HRESULT Fire(DISPID dispid, std::span<const winlib::Variant> args);
    // The same on a new thread of the multithreaded apartment, waited for.
    HRESULT FireOnMtaThread(DISPID dispid, std::vector<winlib::Variant> args);
    // Number of connected sinks.
    int SinkCount();

    std::wstring dbPath;
    TAttachmentStatus attachmentStatus = apiAttachSuccess;
    HRESULT startSincResult = S_OK;
    std::atomic<int> startSincCalls{0};
    std::atomic<int> stopSincCalls{0};
};

fakemessenger::Ptr<EventSourceSkype> MakeEventSourceSkype(const std::wstring& owner, const std::wstring& dbPath);

winlib::Variant DispatchArg(IUnknown* object);

}  // namespace plugintest

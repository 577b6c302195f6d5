#pragma once
#include <windows.h>
#include <oaidl.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "ComObject.h"
#include "RelvabindLib.h"
#include "Variant.h"

namespace servertest {

// One event as a sink received it.
struct ReceivedEvent {
    DISPID dispid = 0;
    std::vector<winlib::Variant> args;  // in declaration order
    DWORD threadId = 0;
};

// A sink for both event interfaces of the server that records every event,
// can run an action inside the handler, and lets a test wait for events.
class EventRecorder : public winlib::ObjectRoot, public IDispatch {
public:
    static std::span<const winlib::InterfaceEntry> Interfaces();

    // Connects to the source's connection point for the interface.
    HRESULT Advise(IUnknown* source, const IID& events);
    HRESULT Unadvise();
    void SetAction(std::function<void(const ReceivedEvent&)> action);
    // Forgets the events received so far.
    void Clear();

    std::vector<ReceivedEvent> Events() const;
    std::vector<ReceivedEvent> EventsOf(DISPID dispid) const;
    // Waits until count events of dispid arrived; false after the time-out
    // (a test's safety net, never its measure).
    bool WaitFor(DISPID dispid, size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) override;

private:
    size_t CountOf(DISPID dispid) const;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_arrived;
    std::vector<ReceivedEvent> m_events;
    std::function<void(const ReceivedEvent&)> m_action;
    winlib::ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

using EventRecorderPtr = winlib::ObjectPtr<EventRecorder>;
EventRecorderPtr NewEventRecorder();

// The text of a VT_BSTR argument, the value of a VT_I4 one.
std::wstring TextArg(const ReceivedEvent& event, size_t index);
long IntArg(const ReceivedEvent& event, size_t index);

}  // namespace servertest

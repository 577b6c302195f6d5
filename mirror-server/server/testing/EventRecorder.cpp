/*
 * Records the events a server sends to this object as an IDispatch sink. Advise finds the source's
 * connection point and registers the object there, and COM then calls Invoke once per event.
 * Invoke stores each event's DISPID, arguments and thread, then wakes WaitFor through m_arrived.
 * m_lock guards the event list and the action.
 */
#include "EventRecorder.h"

#include <ocidl.h>

#include <algorithm>

namespace servertest {

std::span<const winlib::InterfaceEntry> EventRecorder::Interfaces() {
    // The two EntryAs rows make queries for either event dispinterface ID return this object's
    // IDispatch pointer.
    static const winlib::InterfaceEntry table[] = {
        winlib::Entry<EventRecorder, IDispatch>(),
        winlib::EntryAs<EventRecorder, IDispatch>(DIID__ISkypeEvents),
        winlib::EntryAs<EventRecorder, IDispatch>(DIID__ISkypeCollEvents),
    };
    return table;
}

EventRecorderPtr NewEventRecorder() { return winlib::MakeObject<EventRecorder>(); }

HRESULT EventRecorder::Advise(IUnknown* source, const IID& events) {
    winlib::ComPtr<IConnectionPointContainer> container;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container.Out()));
    if (FAILED(hr)) return hr;
    hr = container->FindConnectionPoint(events, m_point.Out());
    if (FAILED(hr)) return hr;
    return m_point->Advise(static_cast<IDispatch*>(this), &m_cookie);
}

HRESULT EventRecorder::Unadvise() {
    // With no connection, because Advise was never called or Unadvise already ran, S_FALSE reports
    // that nothing was undone. m_point is cleared even when Unadvise fails, so a second call also
    // returns S_FALSE.
    if (!m_point) return S_FALSE;
    const HRESULT hr = m_point->Unadvise(m_cookie);
    m_point = nullptr;
    return hr;
}

void EventRecorder::SetAction(std::function<void(const ReceivedEvent&)> action) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_action = std::move(action);
}

std::vector<ReceivedEvent> EventRecorder::Events() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_events;
}

std::vector<ReceivedEvent> EventRecorder::EventsOf(DISPID dispid) const {
    std::vector<ReceivedEvent> result;
    for (const ReceivedEvent& event : Events())
        if (event.dispid == dispid) result.push_back(event);
    return result;
}

// Reads m_events without locking, so it may only be called with m_lock held, as WaitFor's
// predicate is.
size_t EventRecorder::CountOf(DISPID dispid) const {
    return static_cast<size_t>(std::count_if(m_events.begin(), m_events.end(),
                                             [&](const ReceivedEvent& e) { return e.dispid == dispid; }));
}

bool EventRecorder::WaitFor(DISPID dispid, size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_lock);
    // The predicate runs under the lock before the first wait and after each wake-up. Events
    // recorded before the call therefore count: asking for 2 when 2 are already stored returns
    // true at once.
    return m_arrived.wait_for(lock, timeout, [&] { return CountOf(dispid) >= count; });
}

STDMETHODIMP EventRecorder::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}
STDMETHODIMP EventRecorder::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP EventRecorder::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP EventRecorder::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) {
    if (!params) return E_INVALIDARG;
    ReceivedEvent event;
    event.dispid = dispid;
    event.threadId = GetCurrentThreadId();
    // DISPPARAMS holds arguments last to first, so walking rgvarg from the end restores
    // declaration order. With cArgs 3, rgvarg[2] becomes args[0].
    for (UINT i = params->cArgs; i > 0; --i) event.args.emplace_back(params->rgvarg[i - 1]);
    std::function<void(const ReceivedEvent&)> action;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        action = m_action;
    }
    // The action runs on a copy outside m_lock, so it can call SetAction, Events or Clear without
    // deadlocking on the non-recursive mutex. The event is stored only after the action returns,
    // so a woken waiter sees the action's effects.
    if (action) action(event);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.push_back(std::move(event));
    }
    m_arrived.notify_all();
    return S_OK;
}

void EventRecorder::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.clear();
}

std::wstring TextArg(const ReceivedEvent& event, size_t index) {
    // An index out of range or a non-string argument gives the marker text instead of failing; a
    // null BSTR gives an empty string.
    if (index >= event.args.size() || event.args[index].vt != VT_BSTR) return L"<not text>";
    const BSTR text = event.args[index].bstrVal;
    return std::wstring(text ? text : L"", SysStringLen(text));
}

long IntArg(const ReceivedEvent& event, size_t index) {
    if (index >= event.args.size() || event.args[index].vt != VT_I4) return -999999;
    return event.args[index].lVal;
}

}  // namespace servertest

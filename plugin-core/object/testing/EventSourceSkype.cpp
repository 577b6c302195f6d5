/*
 * A fake messenger account for tests to drive. Its properties return fields the test sets, and its
 * synchronisation calls count themselves. Events reach connected sinks through its single
 * connection point, either on the calling thread or on a fresh multithreaded-apartment thread.
 * MakeEventSourceSkype builds one with an optional owner and a database path. DispatchArg wraps an
 * object's IDispatch in a variant for use as an event argument.
 */
#include "EventSourceSkype.h"

#include <thread>

#include "BStr.h"

namespace plugintest {

// The container gets exactly one connection point, for the _ISkypeEvents dispatch interface, and
// Fire and SinkCount both look it up by that id.
EventSourceSkype::EventSourceSkype() : ConnectionPointContainer({&DIID__ISkypeEvents}) {}

std::span<const winlib::InterfaceEntry> EventSourceSkype::Interfaces() {
    static const winlib::InterfaceEntry table[] = {
        winlib::Entry<EventSourceSkype, ISkype>(),
        winlib::Entry<EventSourceSkype, IDispatch, ISkype>(),
        winlib::Entry<EventSourceSkype, IConnectionPointContainer>(),
    };
    return table;
}

STDMETHODIMP EventSourceSkype::get_SkypeDbPath(BSTR* out) {
    if (!out) return E_POINTER;
    return winlib::BStr(dbPath).CopyTo(out);
}

STDMETHODIMP EventSourceSkype::get_AttachmentStatus(TAttachmentStatus* out) {
    if (!out) return E_POINTER;
    *out = attachmentStatus;
    return S_OK;
}

STDMETHODIMP EventSourceSkype::StartSincMessage() {
    ++startSincCalls;
    return startSincResult;
}

STDMETHODIMP EventSourceSkype::StopSincMessage() {
    ++stopSincCalls;
    return S_OK;
}

HRESULT EventSourceSkype::Fire(DISPID dispid, std::span<const winlib::Variant> args) {
    return PointFor(DIID__ISkypeEvents)->InvokeSinks(dispid, args);
}

HRESULT EventSourceSkype::FireOnMtaThread(DISPID dispid, std::vector<winlib::Variant> args) {
    HRESULT result = E_FAIL;
    // Capturing by reference holds because join waits before result and args go out of scope; args
    // are cleared on the thread so its variants are released before that thread leaves its
    // apartment.
    std::thread([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        result = Fire(dispid, args);
        args.clear();
        CoUninitialize();
    }).join();
    return result;
}

int EventSourceSkype::SinkCount() {
    winlib::ComPtr<IEnumConnections> connections;
    // -1 marks an enumeration that could not be started, kept apart from a count of zero sinks.
    if (FAILED(PointFor(DIID__ISkypeEvents)->EnumConnections(connections.Out()))) return -1;
    int count = 0;
    CONNECTDATA data;
    // Each enumerated connection carries a reference on its sink, dropped here; any result other
    // than S_OK ends the count.
    while (connections->Next(1, &data, nullptr) == S_OK) {
        if (data.pUnk) data.pUnk->Release();
        ++count;
    }
    return count;
}

fakemessenger::Ptr<EventSourceSkype> MakeEventSourceSkype(const std::wstring& owner, const std::wstring& dbPath) {
    auto skype = winlib::MakeObject<EventSourceSkype>();
    // An empty owner leaves currentUser as the base fake sets it.
    if (!owner.empty()) skype->currentUser = fakemessenger::MakeUser(owner, owner);
    skype->dbPath = dbPath;
    return skype;
}

winlib::Variant DispatchArg(IUnknown* object) {
    winlib::ComPtr<IDispatch> dispatch;
    // A null object, or one that does not give IDispatch, yields a variant built from a null
    // dispatch pointer.
    if (object) object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Out()));
    return winlib::Variant(dispatch.Get());
}

}  // namespace plugintest

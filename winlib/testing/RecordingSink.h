#pragma once
#include <windows.h>
#include <oaidl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "ComObject.h"
#include "Variant.h"

namespace winlibtest {

// What one sink saw of one event.
struct RecordedCall {
    DISPID dispid = 0;
    std::vector<winlib::Variant> args;  // in declaration order (reverse of rgvarg)
    LCID lcid = 0;
    WORD flags = 0;
    UINT namedArgs = 0;
    bool gotResult = false;
    bool gotExcepInfo = false;
    bool gotArgErr = false;
};

// Names of the sinks in the order they were called, shared by several sinks.
class Journal {
public:
    void Add(const std::wstring& name);
    std::vector<std::wstring> Entries() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::wstring> m_entries;
};

// The recording part of a test sink: keeps every Invoke, answers a chosen
// HRESULT, and runs an optional action inside the handler (to advise or
// unadvise from there).
class SinkRecorder : public IDispatch {
public:
    ~SinkRecorder();
    void SetAnswer(HRESULT answer);
    void SetAction(std::function<void(const RecordedCall&)> action);
    void JoinJournal(std::shared_ptr<Journal> journal, std::wstring name);
    // Clears the caller's argument array after recording it, as a careless
    // sink might; later sinks must not notice.
    void SetScribble(bool scribble);
    // Counts up when the sink is destroyed.
    void WatchDestruction(std::shared_ptr<std::atomic<int>> counter);
    std::vector<RecordedCall> Calls() const;
    size_t CallCount() const;

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excepInfo, UINT* argErr) override;

private:
    mutable std::mutex m_lock;
    HRESULT m_answer = S_OK;
    std::function<void(const RecordedCall&)> m_action;
    std::shared_ptr<Journal> m_journal;
    std::wstring m_name;
    bool m_scribble = false;
    std::shared_ptr<std::atomic<int>> m_destroyed;
    std::vector<RecordedCall> m_calls;
};

// A recording sink for the event dispinterface *EventIid.
template <const IID* EventIid>
class RecordingSink : public winlib::ObjectRoot, public SinkRecorder {
public:
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {
            winlib::Entry<RecordingSink, IDispatch>(),
            winlib::EntryAs<RecordingSink, IDispatch>(*EventIid),
        };
        return table;
    }
};

// A sink that serves IDispatch but not the event interface.
class PlainDispatchSink : public winlib::ObjectRoot, public SinkRecorder {
public:
    static std::span<const winlib::InterfaceEntry> Interfaces();
};

}  // namespace winlibtest

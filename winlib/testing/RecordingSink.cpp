/*
 * SinkRecorder and Journal keep their state behind their own mutexes. Every setter and reader
 * locks the recorder's mutex. Invoke builds its record, then under the lock stores it and copies
 * the current settings. It then clears the arguments, writes to the journal and runs the action
 * outside the lock, so an action that calls back into the recorder or advises or unadvises does
 * not deadlock. Journal's separate mutex lets several sinks add their names during one event.
 */
#include "RecordingSink.h"

namespace winlibtest {

void Journal::Add(const std::wstring& name) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.push_back(name);
}

std::vector<std::wstring> Journal::Entries() const {
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy so the caller can read it after the lock is released.
    return m_entries;
}

// The counter is shared, so it outlives the sink and can be read after destruction.
SinkRecorder::~SinkRecorder() {
    if (m_destroyed) ++*m_destroyed;
}

void SinkRecorder::SetScribble(bool scribble) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_scribble = scribble;
}

void SinkRecorder::WatchDestruction(std::shared_ptr<std::atomic<int>> counter) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_destroyed = std::move(counter);
}

void SinkRecorder::SetAnswer(HRESULT answer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_answer = answer;
}

void SinkRecorder::SetAction(std::function<void(const RecordedCall&)> action) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_action = std::move(action);
}

void SinkRecorder::JoinJournal(std::shared_ptr<Journal> journal, std::wstring name) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_journal = std::move(journal);
    m_name = std::move(name);
}

std::vector<RecordedCall> SinkRecorder::Calls() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

size_t SinkRecorder::CallCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls.size();
}

STDMETHODIMP SinkRecorder::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP SinkRecorder::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP SinkRecorder::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP SinkRecorder::Invoke(DISPID dispid, REFIID, LCID lcid, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
    RecordedCall call;
    call.dispid = dispid;
    call.lcid = lcid;
    call.flags = flags;
    call.gotResult = result != nullptr;
    call.gotExcepInfo = excepInfo != nullptr;
    call.gotArgErr = argErr != nullptr;
    if (params) {
        call.namedArgs = params->cNamedArgs;
        // Reads rgvarg from its last element backwards: with cArgs 2, args[0] is rgvarg[1] and
        // args[1] is rgvarg[0]; each element is copied into its own Variant.
        for (UINT i = params->cArgs; i > 0; --i) call.args.emplace_back(params->rgvarg[i - 1]);
    }
    std::function<void(const RecordedCall&)> action;
    std::shared_ptr<Journal> journal;
    std::wstring name;
    HRESULT answer;
    bool scribble;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(call);
        action = m_action;
        journal = m_journal;
        name = m_name;
        answer = m_answer;
        scribble = m_scribble;
    }
    // Runs after the copies above, so the recorded arguments survive even though the caller's
    // array is cleared.
    if (scribble && params)
        for (UINT i = 0; i < params->cArgs; ++i) VariantClear(&params->rgvarg[i]);
    if (journal) journal->Add(name);
    // The action gets the same record that was stored, and runs last, after the journal entry.
    if (action) action(call);
    return answer;
}

std::span<const winlib::InterfaceEntry> PlainDispatchSink::Interfaces() {
    // The table lists IDispatch only, so a query for an event interface finds nothing.
    static const winlib::InterfaceEntry table[] = {winlib::Entry<PlainDispatchSink, IDispatch>()};
    return table;
}

}  // namespace winlibtest

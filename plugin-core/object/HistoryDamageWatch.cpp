#include "HistoryDamageWatch.h"

#include <windows.h>
#include <process.h>

#include "HistoryDamageSignal.h"
#include "HistorySetAside.h"
#include "HistoryWriteNotice.h"
#include "Nardwell.h"
#include "PumpingWait.h"
#include "Trace.h"

namespace {
constexpr DWORD kRetryOpenMs = 2000;
}  // namespace

HistoryDamageWatch::HistoryDamageWatch(std::function<void()> storeOpened, std::function<void()> writtenAgain)
    : m_storeOpened(std::move(storeOpened)),
      m_writtenAgain(std::move(writtenAgain)),
      m_signal(history_damage_signal::Open()),
      m_writtenAgainSignal(history_damage_signal::OpenWrittenAgain()),
      m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    bool ready = m_signal && m_writtenAgainSignal && m_stop && m_wake;
    for (const auto failure : history_damage_signal::kWriteFailures) {
        m_writeSignals.push_back(history_damage_signal::Open(failure));
        ready = ready && m_writeSignals.back();
    }
    if (ready)
        m_thread.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ThreadMain, this, 0, nullptr)));
    if (!m_thread) PluginTraceW(L"The watch for a damaged history did not start: error %lu", GetLastError());
}

HistoryDamageWatch::~HistoryDamageWatch() {
    if (!m_thread) return;
    SetEvent(m_stop.Get());
    winui::WaitPumping({m_thread.Get()}, INFINITE);
}

void HistoryDamageWatch::StoreLoaded() {
    if (m_wake) SetEvent(m_wake.Get());
}

unsigned __stdcall HistoryDamageWatch::ThreadMain(void* self) {
    static_cast<HistoryDamageWatch*>(self)->Run();
    return 0;
}

void HistoryDamageWatch::Run() {
    std::vector<HANDLE> handles = {m_stop.Get(), m_signal.Get(), m_wake.Get()};
    constexpr DWORD kFirstWriteSignal = 3;
    for (const UniqueHandle& signal : m_writeSignals) handles.push_back(signal.Get());
    // After the failures: of two words set at once, the failure is served
    // first, so its box does not outlast the word that ends it.
    const DWORD writtenAgain = static_cast<DWORD>(handles.size());
    handles.push_back(m_writtenAgainSignal.Get());
    const auto count = static_cast<DWORD>(handles.size());
    for (;;) {
        const DWORD woken =
            WaitForMultipleObjects(count, handles.data(), FALSE, IsHistoryOpenPending() ? kRetryOpenMs : INFINITE);
        if (woken == WAIT_OBJECT_0 + 1) {
            SetAsideOpenHistoryIfDamaged();
        } else if (woken == WAIT_TIMEOUT) {
            if (RetryPendingHistoryOpen() && m_storeOpened) m_storeOpened();
        } else if (woken == WAIT_OBJECT_0 + writtenAgain) {
            if (m_writtenAgain) m_writtenAgain();
        } else if (woken >= WAIT_OBJECT_0 + kFirstWriteSignal && woken < WAIT_OBJECT_0 + writtenAgain) {
            TellHistoryNotWritable(history_damage_signal::kWriteFailures[woken - WAIT_OBJECT_0 - kFirstWriteSignal]);
        } else if (woken != WAIT_OBJECT_0 + 2) {
            break;
        }
    }
}

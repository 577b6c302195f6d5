#include "HistoryDamageWatch.h"

#include <windows.h>

#include "HistoryDamageSignal.h"
#include "HistorySetAside.h"
#include "PumpingWait.h"
#include "Trace.h"

HistoryDamageWatch::HistoryDamageWatch()
    : m_signal(history_damage_signal::Open()),
      m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (!m_signal || !m_stop || !m_done) {
        PluginTraceW(L"The watch for a damaged history did not start: error %lu", GetLastError());
        return;
    }
    m_thread = std::thread([this] { Run(); });
}

HistoryDamageWatch::~HistoryDamageWatch() {
    if (!m_thread.joinable()) return;
    SetEvent(m_stop.Get());
    winui::WaitPumping({m_done.Get()}, INFINITE);
    m_thread.join();
}

void HistoryDamageWatch::Run() {
    const HANDLE handles[] = {m_stop.Get(), m_signal.Get()};
    while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) SetAsideOpenHistoryIfDamaged();
    SetEvent(m_done.Get());
}

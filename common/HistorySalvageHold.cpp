/*
 * Counts the process's salvage holds under a lock and keeps one named manual-reset event reset
 * while any is active, setting it when the last lets go. A separate per-path event simply exists
 * while a PathHold lives.
 */
#include "HistorySalvageHold.h"

#include <windows.h>

#include <mutex>

#include "HistoryPathKey.h"
#include "ProcessEvents.h"

namespace history_salvage_hold {
namespace {

std::mutex g_lock;
int g_holders = 0;
// Kept open while anyone holds, so the event (not signalled) outlives the
// holder that made it.
UniqueHandle g_event;

}  // namespace

std::wstring Name() { return process_events::HistoryEventName(L"SalvageDone"); }

UniqueHandle Open() { return UniqueHandle(OpenEventW(SYNCHRONIZE, FALSE, Name().c_str())); }

bool Held() {
    const UniqueHandle event = Open();
    // With no event, nothing holds the history; a reset event means held and a set one means free.
    return event && WaitForSingleObject(event.Get(), 0) == WAIT_TIMEOUT;
}

Hold::Hold() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_holders == 0) {
        // Made signalled (nothing held), or found as another holder left it.
        UniqueHandle event(CreateEventW(nullptr, TRUE, TRUE, Name().c_str()));
        // On failure the count is left as it was and m_active stays false, so Release does nothing
        // for this hold.
        if (!event || !ResetEvent(event.Get())) return;
        g_event = std::move(event);
    }
    ++g_holders;
    m_active = true;
}

void Hold::Release() {
    if (!m_active) return;
    m_active = false;
    std::lock_guard<std::mutex> guard(g_lock);
    if (--g_holders > 0) return;
    // Sets the event before closing this module's handle, so a mirror with its own handle open
    // sees the hold end.
    SetEvent(g_event.Get());
    g_event.Reset();
}

std::wstring PathHoldName(const std::wstring& historyPath) {
    return process_events::HistoryEventName(L"HeldAt") + L"-" + HistoryPathKey(historyPath);
}

bool HeldAt(const std::wstring& historyPath) {
    // Only whether the name opens matters here; the event's state is never read.
    return static_cast<bool>(UniqueHandle(OpenEventW(SYNCHRONIZE, FALSE, PathHoldName(historyPath).c_str())));
}

PathHold::PathHold(const std::wstring& historyPath)
    : m_event(CreateEventW(nullptr, TRUE, FALSE, PathHoldName(historyPath).c_str())) {}

}  // namespace history_salvage_hold

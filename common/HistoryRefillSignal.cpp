/*
 * Names one refill event per history file by adding the path key to the process's refill name. It
 * keeps a locked list of live HeldHistory objects, so the Raise that takes no path signals each
 * held history in turn.
 */
#include "HistoryRefillSignal.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "HistoryPathKey.h"
#include "ProcessEvents.h"

namespace history_refill_signal {

namespace {

// Every HeldHistory of this module. Namespace statics: made when the module
// loads, so they outlive a holder inside a static made later.
std::mutex g_heldLock;
std::vector<const HeldHistory*> g_held;

}  // namespace

std::wstring Name(const std::wstring& historyPath) {
    return process_events::HistoryEventName(L"Refill") + L"-" + HistoryPathKey(historyPath);
}

UniqueHandle Open(const std::wstring& historyPath) { return process_events::OpenProcessEvent(Name(historyPath)); }

bool Raise(const std::wstring& historyPath) { return process_events::RaiseProcessEvent(Name(historyPath)); }

// m_path is declared before m_event, so it has already been moved in when Open reads it.
HeldHistory::HeldHistory(std::wstring historyPath) : m_path(std::move(historyPath)), m_event(Open(m_path)) {
    std::lock_guard<std::mutex> guard(g_heldLock);
    g_held.push_back(this);
}

HeldHistory::~HeldHistory() {
    std::lock_guard<std::mutex> guard(g_heldLock);
    g_held.erase(std::remove(g_held.begin(), g_held.end(), this), g_held.end());
}

bool Raise() {
    std::vector<std::wstring> paths;
    {
        std::lock_guard<std::mutex> guard(g_heldLock);
        // Copies the paths under the lock and raises outside it, so no event is set while a holder
        // is added or removed.
        for (const HeldHistory* held : g_held) paths.push_back(held->Path());
    }
    bool heard = false;
    // Raise(path) is evaluated first, so every held path is raised even after one has succeeded.
    for (const std::wstring& path : paths) heard = Raise(path) || heard;
    return heard;
}

std::wstring ReadAgainName() { return process_events::HistoryEventName(L"ReadAgain"); }

UniqueHandle OpenReadAgain() { return process_events::OpenProcessEvent(ReadAgainName()); }

bool RaiseReadAgain() { return process_events::RaiseProcessEvent(ReadAgainName()); }

}  // namespace history_refill_signal

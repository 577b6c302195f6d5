/*
 * Keeps one installable observer per store event, all guarded by one mutex, so tests can watch
 * statements, opens, lock waits and salvage and set-aside steps. Each Set function swaps an
 * observer in under the lock. Each Observe function takes a copy under the lock and calls it
 * outside, doing nothing when none is installed.
 */
#include "StoreSeams.h"

#include <windows.h>

#include <mutex>

namespace seams {
namespace {
// One mutex for every slot, held only while copying or replacing, never during an observer's call.
std::mutex g_lock;
QueryObserver g_observer;
QueryObserver g_endObserver;
OpenObserver g_openObserver;
LockWaitObserver g_lockWaitObserver;
SinkWaitObserver g_sinkWaitObserver;
SalvageObserver g_salvageObserver;
SalvageTableObserver g_salvageTableObserver;
SalvageStopObserver g_salvageStopObserver;
SetAsideStepObserver g_setAsideStepObserver;

// Observers are called on a copy taken under the lock, with the lock left,
// so an observer may replace observers or run statements itself.
template <typename Observer>
Observer CopyOf(const Observer& observer) {
    std::lock_guard<std::mutex> guard(g_lock);
    // The copy keeps the observer alive while it runs, even if another thread replaces the slot
    // meanwhile.
    return observer;
}

template <typename Observer>
void Replace(Observer& slot, Observer observer) {
    std::lock_guard<std::mutex> guard(g_lock);
    // The old observer is destroyed by this assignment while the lock is held, so its destructor
    // must not call back into these functions.
    slot = std::move(observer);
}
}  // namespace

void ObserveQuery(const std::wstring& query) {
    // The condition tests for an empty std::function, so with nothing installed the call is
    // skipped.
    if (QueryObserver observer = CopyOf(g_observer)) observer(query);
}

void SetQueryObserver(QueryObserver observer) { Replace(g_observer, std::move(observer)); }

void ObserveQueryEnd(const std::wstring& query) {
    if (QueryObserver observer = CopyOf(g_endObserver)) observer(query);
}

void SetQueryEndObserver(QueryObserver observer) { Replace(g_endObserver, std::move(observer)); }

void ObserveHistoryOpen(const std::wstring& path) {
    if (OpenObserver observer = CopyOf(g_openObserver)) observer(path);
}

void SetHistoryOpenObserver(OpenObserver observer) { Replace(g_openObserver, std::move(observer)); }

void ObserveLockWait() {
    if (LockWaitObserver observer = CopyOf(g_lockWaitObserver)) observer();
}

void SetLockWaitObserver(LockWaitObserver observer) { Replace(g_lockWaitObserver, std::move(observer)); }

void ObserveSinkWait() {
    if (SinkWaitObserver observer = CopyOf(g_sinkWaitObserver)) observer();
}

void SetSinkWaitObserver(SinkWaitObserver observer) { Replace(g_sinkWaitObserver, std::move(observer)); }

void ObserveSalvageRecovered(const std::wstring& kept) {
    if (SalvageObserver observer = CopyOf(g_salvageObserver)) observer(kept);
}

void SetSalvageRecoveredObserver(SalvageObserver observer) { Replace(g_salvageObserver, std::move(observer)); }

void ObserveSalvageTableCopy(const std::wstring& table) {
    if (SalvageTableObserver observer = CopyOf(g_salvageTableObserver)) observer(table);
}

void SetSalvageTableCopyObserver(SalvageTableObserver observer) {
    Replace(g_salvageTableObserver, std::move(observer));
}

void ObserveSalvageStopAsked() {
    if (SalvageStopObserver observer = CopyOf(g_salvageStopObserver)) observer();
}

void SetSalvageStopAskedObserver(SalvageStopObserver observer) { Replace(g_salvageStopObserver, std::move(observer)); }

void ObserveSetAsideStep(SetAsideStep step) {
    if (SetAsideStepObserver observer = CopyOf(g_setAsideStepObserver)) observer(step);
}

void SetSetAsideStepObserver(SetAsideStepObserver observer) { Replace(g_setAsideStepObserver, std::move(observer)); }


}  // namespace seams

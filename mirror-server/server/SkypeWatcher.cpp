#include "CDBCache2.h"
#include "DbWatcher.h"
#include "DebugTrace.h"
#include "Guard.h"
#include "Skype.h"
#include "StopSyncEvent.h"
#include "ThreadWait.h"

STDMETHODIMP Skype::StartDbWatcher() {
    return winlib::Guarded([&] {
        std::shared_ptr<DbWatcher> started = StartWatcherThread();
        // A write made before the thread armed its first read would go
        // unseen until the next one: return once the watcher watches. The
        // lock is not held here, since dispatched messages may stop it.
        if (started && !WaitDispatchingMessages(started->WatchingEvent(), kWatcherStartWaitMs))
            DebugTrace("the file watcher has not started watching after %lu ms\n", kWatcherStartWaitMs);
        return S_OK;
    });
}

std::shared_ptr<DbWatcher> Skype::StartWatcherThread() {
    if (!m_cache) return nullptr;
    std::lock_guard<std::mutex> guard(m_watcherLock);
    if (m_watcher) return nullptr;  // one watcher per account
    m_cache->ResetPaths();
    m_stopSyncEvent = stop_sync_event::OpenOrCreate();
    if (m_stopSyncEvent) SetEvent(m_stopSyncEvent.Get());
    m_stopEvent.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    auto watcher = std::make_shared<DbWatcher>(m_dbPath, m_cache, m_stopEvent.Duplicate(),
                                               m_stopSyncEvent.Duplicate());
    auto threadReference = std::make_unique<std::shared_ptr<DbWatcher>>(watcher);
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, &DbWatcherThread, threadReference.get(), 0, &threadId);
    if (!thread) {
        // No watcher: the account is not followed until restarted.
        DebugTrace("cannot start the file watcher: error %lu\n", GetLastError());
        m_stopEvent.Reset();
        m_stopSyncEvent.Reset();
        return nullptr;
    }
    (void)threadReference.release();  // the thread owns it now
    m_watcher = watcher;
    m_watcherThread.Reset(thread);
    m_watcherThreadId = threadId;
    return watcher;
}

void Skype::StopWatcher() {
    // Everything of the running watcher leaves the object in one locked
    // step: a StartDbWatcher dispatched while this waits makes a watcher of
    // its own, whose handles nothing here may touch.
    std::shared_ptr<DbWatcher> watcher;
    UniqueHandle thread, stopEvent, stopSyncEvent;
    DWORD threadId = 0;
    {
        std::lock_guard<std::mutex> guard(m_watcherLock);
        if (!m_watcher) return;
        if (m_stopEvent) SetEvent(m_stopEvent.Get());
        watcher = std::move(m_watcher);
        thread = std::move(m_watcherThread);
        threadId = std::exchange(m_watcherThreadId, 0);
        stopEvent = std::move(m_stopEvent);
        stopSyncEvent = std::move(m_stopSyncEvent);
    }
    // On the watcher's own thread (a handler stopping it, or the last
    // release there) the thread ends by itself once it returns to its loop;
    // it holds what it still needs.
    if (threadId != GetCurrentThreadId() && thread) WaitDispatchingMessages(thread.Get());
}

STDMETHODIMP Skype::StopDbWatcher() {
    return winlib::Guarded([&] {
        StopWatcher();
        return S_OK;
    });
}

STDMETHODIMP Skype::SincInProgress(VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_watcherLock);
    *out = m_watcher && m_watcher->Busy() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

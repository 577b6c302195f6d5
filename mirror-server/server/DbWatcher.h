#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "UniqueHandle.h"

class CDBCache2;

// Watches the folder of one account's main.db and synchronises the
// account's cache after each write of main.db, once the mirror is not
// paused. Runs on a thread of its own (DbWatcherThread); only the stop event
// ends it. A failed directory read (a folder renamed or held for a moment by
// a backup or antivirus tool, a network error) is followed by a short pause,
// a new folder handle and one synchronisation, as if main.db had changed.
// A synchronisation that gave up on a database held busy by another program,
// or could not write into the history (no space, a read-only file), is tried
// again on its own after a pause that grows up to a bound, until one goes
// through: a message written meanwhile arrives without waiting for the next
// one. The watcher keeps the cache and its own
// handles of both events, so the account object may let go of them while
// the thread ends.
class DbWatcher {
public:
    static constexpr DWORD kBufferBytes = 0x20000;
    // The pauses before each new try after a failed read: growing, bounded.
    static constexpr DWORD kFirstRecoveryPauseMs = 50;
    static constexpr DWORD kLongestRecoveryPauseMs = 2000;
    // The pauses before each new try of a synchronisation that gave up on a
    // busy or unwritable database: growing, bounded.
    static constexpr DWORD kFirstBusyRetryPauseMs = 500;
    static constexpr DWORD kLongestBusyRetryPauseMs = 30000;

    // mainDbPath: the account's main.db; the folder is the path without its
    // last eight characters ("\main.db").
    DbWatcher(std::wstring mainDbPath, std::shared_ptr<CDBCache2> cache, UniqueHandle stopEvent,
              UniqueHandle stopSyncEvent);
    ~DbWatcher();
    DbWatcher(const DbWatcher&) = delete;
    DbWatcher& operator=(const DbWatcher&) = delete;

    void Run();
    bool Busy() const noexcept { return m_busy.load(); }
    // Set once the first read is armed (a write of main.db from then on is
    // seen), once the watcher went into recovery (which synchronises when
    // it can watch again), or when Run ended.
    HANDLE WatchingEvent() const noexcept { return m_watching.Get(); }
    const std::wstring& Folder() const { return m_folder; }

private:
    enum class Wake { Change, Stop, Failed, TimedOut, Refill };
    // Waits for the handle or the stop event, and for the store's word that
    // a fresh history wants filling when `refill` is given.
    Wake WaitFor(HANDLE handle, DWORD timeoutMs = INFINITE, HANDLE refill = nullptr) const;
    // False when it left work for another try.
    bool Synchronise();
    enum class Synchronised { Stopped, Done, TryAgain };
    // Synchronises once the mirror's pause allows.
    Synchronised SynchroniseUnlessStopped();
    UniqueHandle OpenFolder() const;
    // After a failed read: pauses (the stop event ends the pause), opens the
    // folder again and arms a read, until that works. False when stopped.
    bool Recover(const std::function<bool()>& arm);
    // Takes a synchronisation's outcome: sets the pause before the next try
    // (none once one went through). False when stopped.
    bool Schedule(Synchronised outcome);
    // Opens the refill request of the history the settings name now, as the
    // message table reads them (once per start of the watcher, and until
    // they name a database folder).
    void FollowRefillRequests();

    std::wstring m_mainDbPath;
    std::wstring m_folder;
    UniqueHandle m_directory;
    std::shared_ptr<CDBCache2> m_cache;
    UniqueHandle m_stopEvent;
    UniqueHandle m_stopSyncEvent;
    UniqueHandle m_watching;
    // history_refill_signal of the history this account copies into: a fresh
    // history is filled without waiting for the messenger's next write.
    UniqueHandle m_refill;
    std::atomic<bool> m_busy{false};
    DWORD m_busyRetryPauseMs = 0;  // 0: no try due
    ULONGLONG m_busyRetryAt = 0;   // GetTickCount64's time of the try due
    // How long the wait for a change may last: until the try due, if any.
    DWORD WaitLimit() const;
};

// The pause before the next try of a synchronisation that gave up on a busy
// database, after one of `previous` ms (0 for the first).
DWORD NextBusyRetryPause(DWORD previousMs);

// The thread procedure: COM in the multithreaded apartment (balanced), Run,
// then drops the thread's reference to the watcher. param: a heap-allocated
// std::shared_ptr<DbWatcher>, owned by the thread from then on.
DWORD WINAPI DbWatcherThread(void* param);

// Whether a block of change records names the file main.db (exact, case
// counts). bytes is what the read returned.
bool RecordsNameMainDb(const void* records, DWORD bytes);

// What one finished directory read means. completed: the read's result;
// error: the last error when it failed.
enum class ReadOutcome { MainDbChanged, OtherChange, Failed };
ReadOutcome ClassifyRead(bool completed, DWORD error, const void* records, DWORD bytes);

// What a finished directory read reported.
struct DirectoryRead {
    bool completed = false;
    DWORD error = 0;  // the last error when it failed
    DWORD bytes = 0;
};

// Where tests replace a finished read's result: the handler gets the real
// one and returns the one the watchers act on. An empty handler restores
// the real results.
using DirectoryReadHandler = std::function<DirectoryRead(const DirectoryRead& real)>;
void SetDirectoryReadHandler(DirectoryReadHandler handler);

#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "Handle.h"

class CDBCache2;

// Watches the folder of one account's main.db and synchronises the
// account's cache after each write of main.db, once the mirror is not
// paused. Runs on a thread of its own (DbWatcherThread); the stop event ends
// every wait. The watcher keeps the cache and its own handles of both
// events, so the account object may let go of them while the thread ends.
class DbWatcher {
public:
    static constexpr DWORD kBufferBytes = 0x20000;

    // mainDbPath: the account's main.db; the folder is the path without its
    // last eight characters ("\main.db").
    DbWatcher(std::wstring mainDbPath, std::shared_ptr<CDBCache2> cache, UniqueHandle stopEvent,
              UniqueHandle stopSyncEvent);
    ~DbWatcher();
    DbWatcher(const DbWatcher&) = delete;
    DbWatcher& operator=(const DbWatcher&) = delete;

    void Run();
    bool Busy() const noexcept { return m_busy.load(); }
    const std::wstring& Folder() const { return m_folder; }

private:
    enum class Wake { Change, Stop, Failed };
    Wake WaitFor(HANDLE handle) const;
    void Synchronise();

    std::wstring m_mainDbPath;
    std::wstring m_folder;
    UniqueHandle m_directory;
    std::shared_ptr<CDBCache2> m_cache;
    UniqueHandle m_stopEvent;
    UniqueHandle m_stopSyncEvent;
    std::atomic<bool> m_busy{false};
};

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

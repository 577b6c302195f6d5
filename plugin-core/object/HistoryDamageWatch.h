#pragma once
#include <functional>
#include <vector>

#include "UniqueHandle.h"

// Looks after the store's file on a thread of its own: waits for the
// server's word (history_damage_signal) that the history database is
// damaged, then the store checks the file and sets it aside, or that it
// cannot be written, then the user is told why, or that a part of the
// messenger's main.db cannot be read (messenger_read_signal), then the user
// is told which, or that a copy failed though neither file was found
// damaged (copy_failure_signal), then the user is told SQLite's reason, or
// that it has been written into again, or that a refill has run
// (history_refill_signal::RaiseReadAgain), or that a salvage's guard holds
// it while that salvage is not under way (salvage_guards::RaiseTakeUpAgain:
// the store takes it up again); and while the store could not open its file
// (in use by another program), tries again every two seconds. Made before
// the mirror runs, so no word is lost. Its end waits for a check under way,
// serving the thread's messages.
class HistoryDamageWatch {
public:
    // storeOpened runs on the watch's thread once a retried open succeeded;
    // writtenAgain once the mirror's copy went through after it had told
    // that the history cannot be written or that a copy failed; readAgain
    // once the mirror's refill has run.
    explicit HistoryDamageWatch(std::function<void()> storeOpened = {}, std::function<void()> writtenAgain = {},
                                std::function<void()> readAgain = {});
    ~HistoryDamageWatch();
    // The store has just tried to open its file: a wait begun before then
    // knew of no pending open, so the watch looks again.
    void StoreLoaded();
    HistoryDamageWatch(const HistoryDamageWatch&) = delete;
    HistoryDamageWatch& operator=(const HistoryDamageWatch&) = delete;

private:
    static unsigned __stdcall ThreadMain(void* self);
    void Run();

    std::function<void()> m_storeOpened;
    std::function<void()> m_writtenAgain;
    std::function<void()> m_readAgain;
    UniqueHandle m_signal;
    UniqueHandle m_copyFailedSignal;
    UniqueHandle m_writtenAgainSignal;
    UniqueHandle m_readAgainSignal;
    UniqueHandle m_takeUpSignal;
    // One per history_damage_signal::kWriteFailures, in that order (empty
    // where its event did not open: that word alone is missed).
    std::vector<UniqueHandle> m_writeSignals;
    // One per messenger_read_signal::kParts, in that order, alike.
    std::vector<UniqueHandle> m_unreadSignals;
    UniqueHandle m_stop;
    UniqueHandle m_wake;
    // Signalled when the thread ends, also when the process's end took it
    // (the plug-in object may go while the process ends).
    UniqueHandle m_thread;
};

#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The retry pauses' seam (seams::RetryPause) is shared with the server.
#include "Seams.h"

// Where tests look at every statement the history store runs, at each open
// of its file, and at threads that wait for one of the store's locks or
// for a telling of its notices.
namespace seams {

using QueryObserver = std::function<void(const std::wstring& query)>;

// Tells the installed observer, if any, about a statement RunQuery is given.
void ObserveQuery(const std::wstring& query);

// An empty observer stops the looking.
void SetQueryObserver(QueryObserver observer);

// Tells the installed observer, if any, that a statement RunQuery was given
// has ended: its rows handed over, failed or given up. Called on the thread
// that ran it, still holding the history connection's lock, so the time from
// ObserveQuery to this is the statement's own time in the store.
void ObserveQueryEnd(const std::wstring& query);
void SetQueryEndObserver(QueryObserver observer);

// Called on the thread that is about to open the history file at `path`
// (a first open, a retried one, a fresh history, a reopen), before it takes
// the connection's lock.
using OpenObserver = std::function<void(const std::wstring& path)>;
void ObserveHistoryOpen(const std::wstring& path);
void SetHistoryOpenObserver(OpenObserver observer);

// Called on a thread that is about to wait for one of the store's locks
// (the connection's, or the one around opening and closing) because another
// thread holds it.
using LockWaitObserver = std::function<void()>;
void ObserveLockWait();
void SetLockWaitObserver(LockWaitObserver observer);

// Called on a thread that replaced the store's notice sink and is about to
// wait for tellings still inside the sink it replaced.
using SinkWaitObserver = std::function<void()>;
void ObserveSinkWait();
void SetSinkWaitObserver(SinkWaitObserver observer);

// Called on the thread of a salvage (HistorySalvage.h) once SQLite's
// recovery has read the kept file at `kept` (or given up on it), before the
// take-over opens the fresh history: where tests hold a salvage halfway.
using SalvageObserver = std::function<void(const std::wstring& kept)>;
void ObserveSalvageRecovered(const std::wstring& kept);
void SetSalvageRecoveredObserver(SalvageObserver observer);

// Called on the thread of a salvage as its take-over begins to copy the
// table `table` (Users, Conversations, ..., Messages, ...) into the fresh
// history.
using SalvageTableObserver = std::function<void(const std::wstring& table)>;
void ObserveSalvageTableCopy(const std::wstring& table);
void SetSalvageTableCopyObserver(SalvageTableObserver observer);

// Called on the thread that ends the salvage threads (the store's shutdown)
// once it has asked them to stop, before it waits for them.
using SalvageStopObserver = std::function<void()>;
void ObserveSalvageStopAsked();
void SetSalvageStopAskedObserver(SalvageStopObserver observer);

// The steps of a set-aside of a damaged history (HistorySetAside.h), told
// on its thread as each is done: where tests end the process.
enum class SetAsideStep {
    Recorded,     // the kept file's name written down beside the history
    Moved,        // the damaged file (and its companions) moved to that name
    FreshOpened,  // a fresh history file opened in its place, still empty
    FreshMade,    // ... and its tables made
    Noted,        // ... and the take-over noted in it (its commit done)
};
using SetAsideStepObserver = std::function<void(SetAsideStep step)>;
void ObserveSetAsideStep(SetAsideStep step);
void SetSetAsideStepObserver(SetAsideStepObserver observer);


}  // namespace seams

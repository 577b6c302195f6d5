#pragma once
#include <string>

#include "UniqueHandle.h"

// How the plug-in's store, having put a fresh history in place (after
// setting a damaged one aside, or once a file it could not open opened),
// asks the server's mirror in the same process to copy main.db into it at
// once rather than at the messenger's next write: an auto-reset event of
// this process's own (its name holds the process id). The process follows
// one account, so one watcher waits on it.
namespace history_refill_signal {

std::wstring Name();
// The event, made when missing; the mirror's watcher keeps it open.
UniqueHandle Open();
// Sets the event: false when nobody in the process has it open (it is lost).
bool Raise();

}  // namespace history_refill_signal

#pragma once
#include <functional>

// The thread on which a damaged history's salvage runs, so that the thread
// that met the damage (the history window's, the tray's, one inside a
// deletion's transaction) goes on at once.
//
// `announce` runs first on a new thread, at once; `salvage` then runs on it
// once every salvage started before has ended. `stopped` tells the salvage
// that the store is shutting down: it ends where it can. Should no thread
// start, both run on the calling thread.
using SalvageWork = std::function<void(const std::function<bool()>& stopped)>;
void StartSalvageThread(std::function<void()> announce, SalvageWork salvage);

// Waits until every salvage started so far has ended, without asking any to
// stop.
void WaitForSalvageThreads();

// Asks every running salvage to stop and waits for their threads: for the
// store's shutdown, which must come before the library is unloaded. Never
// from DllMain (a thread's end needs the loader's lock). Salvages started
// later run normally.
void EndSalvageThreads();

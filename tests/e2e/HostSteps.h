#pragma once
#include "Run.h"

// The steps that need only the host, the plug-in shell and object and the
// mirror server.
namespace e2e {

// The messenger has two accounts; Kelvarin has never run.
void WriteMessengerAccounts(Run& run);
void InstallAndFirstStart(Run& run);
void LiveMirror(Run& run);
void SecondStart(Run& run);
void QuitFromTray(Run& run);
// The host stops, its history database is cut short, the host starts again:
// it says so, keeps the damaged file and mirrors into a fresh history.
void DamagedHistory(Run& run);

}  // namespace e2e

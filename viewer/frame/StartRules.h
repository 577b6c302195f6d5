#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "IIniFile.h"

// Rules of opening the history window that need no window.

// The identities the window starts with: empty ones are skipped, and with
// more than one the own identity is left out.
std::vector<std::wstring> UsersToShow(const std::vector<std::wstring>& identities, const std::wstring& ownIdentity);

// Compares the host program's modification time (seconds since 1970, -1
// when unknown) with [ApplicationRun] FirstTimeRun and, when `write`, stores
// it. True when nothing was stored yet or the stored text differs.
bool CheckFirstTimeRun(IIniFile& settings, long long programTime, bool write);
// The running program's modification time, -1 when it cannot be read.
long long HostProgramTime();

// Where the progress bar sits in the status bar's client rectangle.
RECT ProgressBarPlace(const RECT& statusClient);

#pragma once
#include <string>

#include "IIniFile.h"

// Whether the history window has not been opened since the host program
// file was installed or changed: the program file's last-modification time
// (seconds since 1970, -1 when it cannot be read) differs from the one
// stored as "FirstTimeRun" of section "ApplicationRun", or none is stored.
// With `write` the current time is stored; the answer is the one before.
bool CheckFirstTimeRun(IIniFile& settings, long long programTime, bool write);

// The same over the application settings file and the running program.
bool CheckFirstTimeRun(bool write);

// The running program's modification time, -1 when it cannot be read.
long long HostProgramTime();

#pragma once

// Whether the history window has not been opened since the host program
// file was installed or changed: the program file's last-modification time
// (seconds since 1970, -1 when it cannot be read) differs from the one
// stored as "FirstTimeRun" of section "ApplicationRun" in the application
// settings, or none is stored. With `write` the current time is stored.
bool CheckFirstTimeRun(bool write);

#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "FirstTimeRun.h"
#include "IIniFile.h"

// Rules of opening the history window that need no window.

// The identities the window starts with: empty ones are skipped, and with
// more than one the own identity is left out.
std::vector<std::wstring> UsersToShow(const std::vector<std::wstring>& identities, const std::wstring& ownIdentity);


// Where the progress bar sits in the status bar's client rectangle.
RECT ProgressBarPlace(const RECT& statusClient);

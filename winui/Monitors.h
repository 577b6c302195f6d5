#pragma once
#include <windows.h>

#include <vector>

namespace winui {

// The work area (the screen less its task bars) of every monitor attached now.
std::vector<RECT> MonitorWorkAreas();

}  // namespace winui

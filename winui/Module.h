#pragma once
#include "ModulePath.h"

namespace winui {

// The module that holds this code (ThisModule in common/ModulePath.h), under
// the name the history window still calls it by.
inline HINSTANCE ThisModule() { return ::ThisModule(); }

}  // namespace winui

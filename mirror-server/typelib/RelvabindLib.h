#pragma once
// Interfaces, IIDs and CLSIDs of the type library RelvabindLib, generated
// from RelvabindLib.idl. widl writes the optional parameters' defaults as
// C++ default arguments; string defaults (L"") draw -Wwrite-strings there.
#include <windows.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wwrite-strings"
#include "RelvabindLib_idl.h"
#pragma GCC diagnostic pop

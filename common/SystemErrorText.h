#pragma once
#include <windows.h>

#include <string>

// The system's text for an error code, without the trailing line break;
// "Error <code>" when the system has none.
std::wstring ErrorText(DWORD error);

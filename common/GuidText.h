#pragma once
#include <string>

// A new GUID in registry form: "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}",
// upper-case hexadecimal. Empty when the system cannot make one.
std::wstring NewGuidString();

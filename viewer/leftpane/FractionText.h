#pragma once
#include <string>

// A panel share as it is stored in the settings file: a decimal with six
// significant digits, written and read the same way whatever the locale.
std::wstring FormatFraction(double value);
// The share in `text`; text that does not parse reads as 0.
double ParseFraction(const std::wstring& text);

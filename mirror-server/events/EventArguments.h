#pragma once
#include <windows.h>
#include <oaidl.h>

#include <string>

#include "Variant.h"

// How event arguments travel: text as a VT_BSTR copy, integers as VT_I4,
// objects as VT_DISPATCH with a reference of their own.
inline winlib::Variant EventArgument(BSTR text) { return winlib::Variant::FromBStr(text); }
inline winlib::Variant EventArgument(long number) { return winlib::Variant(number); }
inline winlib::Variant EventArgument(IDispatch* object) { return winlib::Variant(object); }

// A BSTR as UTF-8, for the debug output.
std::string TraceText(BSTR text);

#pragma once
#include <string_view>

#include "BStr.h"

// Text from main.db (UTF-8) as a new BSTR, decoded the server's one way
// (DecodeUtf8); the empty text gives an empty, non-null BSTR.
winlib::BStr Utf8ToBstr(std::string_view text);

#pragma once
#include <string_view>

#include "Variant.h"

// How a cached column's text from main.db becomes a value.
enum ColumnKind : long {
    KindInteger = 0,  // VT_I4
    KindText = 1,     // VT_BSTR decoded from UTF-8
    KindDate = 2,     // Unix seconds as VT_DATE
    KindBool = 3,     // VT_BOOL, true when the number is not 0
};

// Text that is not a number reads as 0; a NULL arrives as the empty text.
winlib::Variant ColumnValue(std::string_view text, long kind);

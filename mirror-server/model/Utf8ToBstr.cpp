/*
 * Decodes UTF-8 with DecodeUtf8 and wraps the result in a BSTR.
 */
#include "Utf8ToBstr.h"

#include "Utf8Text.h"

winlib::BStr Utf8ToBstr(std::string_view text) { return winlib::BStr(DecodeUtf8(text)); }

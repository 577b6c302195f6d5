/*
 * Converts a BSTR to UTF-8 by its stored length, so embedded zeros are kept.
 */
#include "EventArguments.h"

#include "Utf8Conversion.h"

std::string TraceText(BSTR text) { return Utf16ToUtf8(std::wstring_view(text, SysStringLen(text))); }

#include "GuidText.h"

#include <objbase.h>

std::wstring NewGuidString() {
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid))) return std::wstring();
    wchar_t text[64] = {};
    // Same text as StringFromCLSID, without a COM allocation to free.
    int length = StringFromGUID2(guid, text, sizeof text / sizeof text[0]);
    if (length <= 1) return std::wstring();
    return std::wstring(text, static_cast<std::size_t>(length - 1));
}

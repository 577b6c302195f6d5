/*
 * Formats printf-style text into a 4096-byte buffer, turns it into wide text and passes it to
 * seams::WriteDebugOutput.
 */
#include "DebugTrace.h"

#include <windows.h>

#include <cstdarg>
#include <string>

#include "Seams.h"

namespace {

constexpr int kBufferBytes = 4096;

std::wstring Widen(const char* text, int length, UINT codePage, DWORD flags) {
    // The first call gets no output buffer and only measures. Zero means the input is invalid
    // under MB_ERR_INVALID_CHARS, which yields an empty result.
    const int needed = MultiByteToWideChar(codePage, flags, text, length, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(codePage, flags, text, length, wide.data(), needed);
    return wide;
}

std::wstring ToWide(const char* text) {
    const int length = static_cast<int>(strlen(text));
    if (length == 0) return {};
    std::wstring wide = Widen(text, length, CP_UTF8, MB_ERR_INVALID_CHARS);
    // A text cut at the buffer's end may end inside a UTF-8 sequence.
    for (int drop = 1; wide.empty() && length == kBufferBytes - 1 && drop <= 3; ++drop)
        wide = Widen(text, length - drop, CP_UTF8, MB_ERR_INVALID_CHARS);
    return wide.empty() ? Widen(text, length, CP_ACP, 0) : wide;
}

}  // namespace

void DebugTrace(const char* format, ...) {
    char buffer[kBufferBytes] = {};
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, kBufferBytes, format, args);  // cuts at kBufferBytes - 1
    va_end(args);
    seams::WriteDebugOutput(ToWide(buffer));
}

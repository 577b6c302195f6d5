/*
 * Trace output gated by one atomic flag: every writer checks it first and returns at once while it
 * is off, else formats into a fixed 2048-character buffer and prints one line to standard output.
 * vsnprintf cuts a longer message to fit the buffer.
 */
#include "Trace.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <cwchar>

namespace {
// Atomic so threads may trace while another thread switches tracing on or off.
std::atomic<bool> g_traceEnabled{false};
}

void SetTraceEnabled(bool enabled) { g_traceEnabled = enabled; }
bool IsTraceEnabled() { return g_traceEnabled; }

void PluginTrace(const char* format, ...) {
    if (!g_traceEnabled) return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    char stamp[16] = {};
    // "HH:MM:SS" takes 9 characters with the terminator, well inside the 16 reserved.
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    char message[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // One call per line so lines of different threads do not interleave.
    std::fprintf(stdout, "%s %s\n", stamp, message);
}

void PluginTraceRaw(const char* format, ...) {
    if (!g_traceEnabled) return;
    char message[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::fprintf(stdout, "%s\n", message);
}

void PluginTraceW(const wchar_t* format, ...) {
    if (!g_traceEnabled) return;
    wchar_t message[2048];
    va_list args;
    va_start(args, format);
    std::vswprintf(message, sizeof message / sizeof message[0], format, args);
    va_end(args);
    std::fwprintf(stdout, L"%ls\n", message);
}

void TracePoint(const char* where, int line) {
    if (!g_traceEnabled) return;
    PluginTrace("Function: %s Line: %d", where, line);
    // Flushed at once, unlike the other helpers, so the line does not wait in the stream's buffer.
    std::fflush(stdout);
}

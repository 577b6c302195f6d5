#pragma once
#include <cstdarg>

// The plug-in's trace log. Every helper returns at once unless tracing was
// switched on (the "LoggingInfo" setting), when standard output is the log.
void SetTraceEnabled(bool enabled);
bool IsTraceEnabled();

// "%H:%M:%S <message>\n"
void PluginTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "<message>\n", no time.
void PluginTraceRaw(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Wide message and a newline; use %ls for wide strings.
void PluginTraceW(const wchar_t* format, ...);

// One trace point: "Function: <where> Line: <line>", flushed at once.
void TracePoint(const char* where, int line);
#define KV_TRACE_POINT(where) ::TracePoint(where, __LINE__)

#pragma once
#include <cstdio>

// The server's diagnostics: printf-style text to the debugger output. The
// text is cut to 4095 characters. Narrow arguments are taken as UTF-8 (the
// server's texts come from SQLite), falling back to the ANSI code page.
void DebugTrace(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));

#pragma once
#include <windows.h>

namespace winui {

// Traces a message handler's exception (debugger output and the trace log);
// the window procedure then answers the message by default.
void ReportHandlerFailure(HWND window, UINT message, const char* what);

}  // namespace winui

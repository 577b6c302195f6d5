/*
 * Reports a failed message handler twice, as a line of debugger output naming the window and the
 * message in hex, and as a trace entry; a null description becomes "unknown exception" in both.
 */
#include "HandlerFailure.h"

#include <cwchar>
#include <string>

#include "Seams.h"
#include "Trace.h"
#include "Utf8Conversion.h"

namespace winui {

void ReportHandlerFailure(HWND window, UINT message, const char* what) {
    wchar_t head[96];
    std::swprintf(head, sizeof(head) / sizeof(head[0]), L"Window %p: handler of message 0x%04X failed: ",
                  static_cast<void*>(window), message);
    seams::WriteDebugOutput(head + Utf8ToUtf16(what ? what : "unknown exception") + L"\n");
    PluginTrace("Window message 0x%04X handler failed: %s", message, what ? what : "unknown exception");
}

}  // namespace winui

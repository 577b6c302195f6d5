/*
 * Builds the notices shown when a conversation's history permission could not be saved: a trace
 * line, then one message naming the file, the reason and what stays unchanged.
 */
#include "PermissionNotice.h"

#include "HistoryFileCheck.h"
#include "HistoryNotices.h"
#include "HistoryWriteNotice.h"
#include "Trace.h"

void TellPermissionNotWritten(int code, const std::wstring& outcome) {
    if (IsDamageCode(code)) return;
    // queryOnly picks the explanation: a file opened read-only gets a fixed reason, and any other
    // failure gets the reason WriteFailureReason gives for the code.
    const auto [path, queryOnly] = CurrentHistoryFile();
    PluginTraceW(L"History permission not written to \"%ls\" (code %d): rolled back", path.c_str(), code);
    const std::wstring why =
        queryOnly ? L" is open read-only because a newer Kelvarin made it: no choice can be saved while it is open "
                    L"read-only."
                  : L" cannot be written: " + WriteFailureReason(code) + L".";
    // The notice reads: path, reason, a blank line, then the caller's outcome, such as
    // PermissionUnchanged's sentence.
    TellUserAboutHistory({L"The history database " + path + why + L"\n\n" + outcome});
}

std::wstring PermissionUnchanged(const std::wstring& shownName, bool stillKept) {
    return stillKept ? L"Kelvarin still keeps the history of " + shownName + L"."
                     : L"Kelvarin still does not keep the history of " + shownName + L".";
}

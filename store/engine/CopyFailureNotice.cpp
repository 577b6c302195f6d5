/*
 * Words and shows the notice for a failed copy into the history database: the failure is traced,
 * and the reason, trimmed of its trailing dots and whitespace, is set between the path and one
 * closing full stop.
 */
#include "CopyFailureNotice.h"

#include "HistoryNotices.h"
#include "StorePaths.h"
#include "Trace.h"

std::wstring CopyFailureText(const std::wstring& historyPath, const std::wstring& reason) {
    // A system's message may end its sentence itself: the notice ends it once.
    const std::size_t end = reason.find_last_not_of(L". \t\r\n");
    // "Disk error.\r\n" keeps "Disk error"; a reason of only dots and whitespace finds npos and is
    // left out.
    const std::wstring told = end == std::wstring::npos ? std::wstring() : reason.substr(0, end + 1);
    return L"Kelvarin cannot copy new messages into the history database " + historyPath +
           (told.empty() ? L"" : L": " + told) +
           L".\n\nNeither the history nor the messenger's file was found damaged. The copy is tried again later, "
           L"less and less often; no message is lost meanwhile.";
}

void TellCopyFailed(const std::wstring& reason) {
    const std::wstring path = GetDbPath();
    PluginTraceW(L"New messages cannot be copied into history database \"%ls\": %ls", path.c_str(), reason.c_str());
    TellUserAboutHistory({CopyFailureText(path, reason), false, false, true});
}

#include "HistoryWriteNotice.h"

#include "HistoryNotices.h"
#include "StorePaths.h"
#include "Trace.h"

void TellHistoryNotWritable(history_damage_signal::WriteFailure failure) {
    const std::wstring path = GetDbPath();
    const std::wstring reason = history_damage_signal::ReasonText(failure);
    PluginTraceW(L"History database \"%ls\" cannot be written: %ls", path.c_str(), reason.c_str());
    TellUserAboutHistory({L"The history database " + path + L" cannot be written: " + reason +
                              L".\n\nNew messages are not lost: Kelvarin keeps trying, and copies them into it "
                              L"by itself as soon as it can be written again.",
                          false, false, true});
}

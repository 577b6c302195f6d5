#include "HistoryNotices.h"

#include <windows.h>

#include <mutex>

#include "Seams.h"

namespace {
std::mutex g_lock;
HistoryNoticeSink g_sink;
}  // namespace

void SetHistoryNoticeSink(HistoryNoticeSink sink) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_sink = std::move(sink);
}

void TellUserAboutHistory(const HistoryNotice& notice) {
    HistoryNoticeSink sink;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        sink = g_sink;
    }
    if (sink)
        sink(notice);
    else
        seams::ShowMessageBox(nullptr, notice.text, L"Kelvarin", MB_OK | MB_ICONWARNING);
}

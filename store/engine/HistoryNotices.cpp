#include "HistoryNotices.h"

#include <windows.h>

#include <mutex>

#include "Seams.h"
#include "Trace.h"

namespace {
std::mutex g_lock;
HistoryNoticeSink g_sink;
// The outermost holder of this thread, if any (a plain pointer: nothing
// for the thread's end to destroy).
thread_local HeldHistoryNotices* t_holder = nullptr;
}  // namespace

void SetHistoryNoticeSink(HistoryNoticeSink sink) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_sink = std::move(sink);
}

void TellUserAboutHistory(const HistoryNotice& notice) {
    if (t_holder) {
        t_holder->m_held.push_back(notice);
        return;
    }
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

HeldHistoryNotices::HeldHistoryNotices() : m_outermost(t_holder == nullptr) {
    if (m_outermost) t_holder = this;
}

HeldHistoryNotices::~HeldHistoryNotices() {
    if (!m_outermost) return;
    t_holder = nullptr;
    // A destructor lets nothing out: a notice that cannot be told is logged,
    // and the ones after it are still told.
    for (const HistoryNotice& notice : m_held) {
        try {
            TellUserAboutHistory(notice);
        } catch (...) {
            PluginTraceRaw("A notice about the history database could not be told");
        }
    }
}

#include "HistoryNotices.h"

#include <windows.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include "OnScopeExit.h"
#include "Seams.h"
#include "StoreSeams.h"
#include "Trace.h"

namespace {

// A sink as installed, with the tellings inside it now (under g_lock).
struct InstalledSink {
    explicit InstalledSink(HistoryNoticeSink told) : sink(std::move(told)) {}
    const HistoryNoticeSink sink;
    int tellings = 0;
};

std::mutex g_lock;
std::condition_variable g_tellingEnded;
std::shared_ptr<InstalledSink> g_sink;
// The outermost holder of this thread, if any (a plain pointer: nothing
// for the thread's end to destroy).
thread_local HeldHistoryNotices* t_holder = nullptr;

}  // namespace

void SetHistoryNoticeSink(HistoryNoticeSink sink) {
    std::unique_lock<std::mutex> lock(g_lock);
    const std::shared_ptr<InstalledSink> replaced =
        std::exchange(g_sink, sink ? std::make_shared<InstalledSink>(std::move(sink)) : nullptr);
    if (!replaced || replaced->tellings == 0) return;
    lock.unlock();
    seams::ObserveSinkWait();
    lock.lock();
    g_tellingEnded.wait(lock, [&] { return replaced->tellings == 0; });
}

void TellUserAboutHistory(const HistoryNotice& notice) {
    if (t_holder) {
        t_holder->m_held.push_back(notice);
        return;
    }
    std::shared_ptr<InstalledSink> installed;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        installed = g_sink;
        if (installed) ++installed->tellings;
    }
    if (!installed) {
        seams::ShowMessageBox(nullptr, notice.text, L"Kelvarin", MB_OK | MB_ICONWARNING);
        return;
    }
    // However the sink ends (it may throw), whoever replaced it goes on.
    const OnScopeExit ended([&] {
        {
            std::lock_guard<std::mutex> guard(g_lock);
            --installed->tellings;
        }
        g_tellingEnded.notify_all();
    });
    installed->sink(notice);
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

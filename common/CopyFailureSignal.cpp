#include "CopyFailureSignal.h"

#include <mutex>

#include "ProcessEvents.h"

namespace copy_failure_signal {
namespace {
std::mutex g_lock;
std::wstring g_reason;
}  // namespace

std::wstring Name() { return process_events::HistoryEventName(L"CopyFailed"); }

UniqueHandle Open() { return process_events::OpenProcessEvent(Name()); }

bool Raise(const std::wstring& reason) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_reason = reason;
    }
    return process_events::RaiseProcessEvent(Name());
}

std::wstring LastReason() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_reason;
}

}  // namespace copy_failure_signal

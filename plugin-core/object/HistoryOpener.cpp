#include "HistoryOpener.h"

#include "PumpingWait.h"
#include "Trace.h"

namespace {

bool Running(HANDLE thread) {
    if (!thread) return false;
    DWORD code = 0;
    if (!GetExitCodeThread(thread, &code)) {
        PluginTraceRaw("\r\nOpenHistory: GetExitCodeThread error code = %lu\r\n", GetLastError());
        return false;
    }
    return code == STILL_ACTIVE;
}

}  // namespace

bool HistoryOpener::IsRunning() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return Running(m_thread.Get());
}

void HistoryOpener::Open(const ShowHistoryParams& params) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!Running(m_thread.Get())) {
            // The port copies the parameters for the new thread; the old
            // thread's handle is no longer needed.
            m_thread.Reset(m_port.Start(params));
            return;
        }
    }
    if (!params.users.empty()) m_port.SelectUsers(params.users);
    m_port.Activate();
}

void HistoryOpener::Close() {
    HANDLE thread = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!Running(m_thread.Get())) return;
        if (!DuplicateHandle(GetCurrentProcess(), m_thread.Get(), GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE,
                             0))
            return;
    }
    UniqueHandle waited(thread);
    m_port.RequestClose();
    // The window's thread may send to this thread's windows while it ends.
    winui::WaitPumping({waited.Get()}, INFINITE);
}

/*
 * Runs an ExportJob on its own thread and hands that thread a heap WorkerStart it then owns. The
 * thread turns the worker's atomic flag into the job's cancel test, posts each percentage to the
 * progress window, and stores the outcome through a pointer into the ExportWorker. Wait pumps
 * messages until the thread ends and only then reads that outcome.
 */
#include "ExportWorker.h"

#include <memory>
#include <utility>

#include "PumpingWait.h"

namespace {

struct WorkerStart {
    ExportJob job;
    HWND progressWindow;
    UINT progressMessage;
    std::atomic<bool>* cancelled;
    ExportOutcome* outcome;
};

DWORD WINAPI WorkerMain(void* raw) {
    std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(raw));
    const CancelTest cancelled = [flag = start->cancelled] { return flag->load(); };
    const ProgressReport progress = [window = start->progressWindow, message = start->progressMessage](int percent) {
        PostMessageW(window, message, static_cast<WPARAM>(percent), 0);
    };
    try {
        *start->outcome = start->job(cancelled, progress);
    } catch (...) {
        // Nothing escapes the thread; the caller deletes what was written.
        *start->outcome = ExportOutcome::Failed;
    }
    return 0;
}

}  // namespace

ExportWorker::~ExportWorker() {
    if (!m_thread) return;
    Cancel();
    Wait();
}

bool ExportWorker::Start(ExportJob job, HWND progressWindow, UINT progressMessage) {
    if (m_thread) return false;
    m_cancelled = false;
    m_outcome = ExportOutcome::Cancelled;
    auto start = std::make_unique<WorkerStart>(
        WorkerStart{std::move(job), progressWindow, progressMessage, &m_cancelled, &m_outcome});
    HANDLE thread = CreateThread(nullptr, 0, WorkerMain, start.get(), 0, nullptr);
    if (!thread) return false;
    // Released only once the thread exists; if CreateThread fails, the unique_ptr still frees it.
    start.release();  // the worker owns it now
    m_thread.Reset(thread);
    return true;
}

ExportOutcome ExportWorker::Wait() {
    if (m_thread) {
        winui::WaitPumping({m_thread.Get()}, INFINITE);
        m_thread.Reset();
    }
    m_cancelled = false;
    return m_outcome;
}

#pragma once
#include <windows.h>

#include <atomic>

#include "ExportJob.h"
#include "UniqueHandle.h"

// Runs one export job on a worker thread for a window on the caller's
// thread. The job's progress is posted to the window (wParam the
// percentage) and never waited for; cancelling sets a flag the job reads
// before each message; waiting keeps the caller's messages flowing.
class ExportWorker {
public:
    ExportWorker() = default;
    // Cancels and waits for a job still running.
    ~ExportWorker();
    ExportWorker(const ExportWorker&) = delete;
    ExportWorker& operator=(const ExportWorker&) = delete;

    // false when a job runs already or no thread could be started.
    bool Start(ExportJob job, HWND progressWindow, UINT progressMessage);
    bool Running() const { return static_cast<bool>(m_thread); }
    void Cancel() { m_cancelled = true; }
    // Waits for the job to end, dispatching the caller's messages meanwhile;
    // clears the cancel flag and answers how the job ended (Cancelled when
    // none ran).
    ExportOutcome Wait();

private:
    // Written by the worker; read once Wait has joined it.
    std::atomic<bool> m_cancelled{false};
    ExportOutcome m_outcome = ExportOutcome::Cancelled;
    UniqueHandle m_thread;
};

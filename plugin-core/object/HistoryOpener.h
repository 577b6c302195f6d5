#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "HistoryWindowPort.h"
#include "UniqueHandle.h"

// Starts the history window's thread or brings the running window forward,
// and closes it again. Keeps only the handle of the thread it last started
// (an earlier one is closed when it is replaced). Open may be called from any
// thread; Close waits serving the calling thread's messages and holds no
// lock while it waits.
class HistoryOpener {
public:
    explicit HistoryOpener(HistoryWindowPort& port) : m_port(port) {}
    ~HistoryOpener() { Close(); }
    HistoryOpener(const HistoryOpener&) = delete;
    HistoryOpener& operator=(const HistoryOpener&) = delete;

    // No thread or a finished one: a new thread with these parameters.
    // Running: the window comes forward, selecting params.users when given.
    void Open(const ShowHistoryParams& params);
    // Asks the window to close and waits until its thread has ended.
    void Close();
    bool IsRunning() const;

private:
    HistoryWindowPort& m_port;
    mutable std::mutex m_lock;  // guards m_thread
    UniqueHandle m_thread;
};

#pragma once
#include <windows.h>

#include <mutex>

#include "HistoryWindowPort.h"
#include "UniqueHandle.h"

// Stands in for the history window until the viewer plugs in its own port:
// each call is written to the trace log, and Start runs a thread that only
// waits for its close request, so opening and closing behave as with a
// real window.
class TracingHistoryPort : public HistoryWindowPort {
public:
    TracingHistoryPort();
    ~TracingHistoryPort() override = default;

    HANDLE Start(const ShowHistoryParams& params) override;
    void Activate() override;
    void SelectUsers(const std::vector<std::wstring>& users) override;
    void AddConversations(const std::vector<int>& conversationIds) override;
    void AddMessages(const std::vector<MessageRecord>& records) override;
    void ReloadData(Reload what) override;
    void RequestClose() override;

private:
    static DWORD WINAPI ThreadMain(void* context);

    std::mutex m_lock;
    UniqueHandle m_close;  // the running thread's close request
};

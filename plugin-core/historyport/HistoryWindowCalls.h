#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "HistoryWindowThread.h"

// The history window's functions as the port calls them: the plug-in links
// the window's own (TheHistoryWindow), tests a recording stand-in.
class HistoryWindowCalls {
public:
    virtual ~HistoryWindowCalls() = default;
    virtual HANDLE Start(const HistoryWindowStart& start) = 0;
    virtual bool IsOpen() = 0;
    virtual void Activate() = 0;
    virtual void SelectUsers(const std::vector<std::wstring>& identities) = 0;
    virtual void ReloadUsers() = 0;
    // The messages of one mirror event; false when no window took them.
    virtual bool AddMessages(const std::vector<MessageRecord>& records) = 0;
    // False when no window took it.
    virtual bool ReloadConversations() = 0;
    virtual void RequestClose() = 0;
};

// The process's one history window (the viewer's window thread).
HistoryWindowCalls& TheHistoryWindow();

#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

// Every program the run starts, and every program those start in turn (the
// switcher restarts the host), lives in one job; the job is ended when the
// run ends, also when a step failed.
class Processes {
public:
    Processes();
    ~Processes();
    Processes(const Processes&) = delete;
    Processes& operator=(const Processes&) = delete;

    // Starts a program by full path with no arguments, in `folder`; returns
    // its process handle, owned by this object.
    HANDLE Start(const std::wstring& program, const std::wstring& folder);
    // Starts a Unix program (Wine runs it outside the job) with arguments.
    void StartUnix(const std::wstring& program, const std::wstring& arguments);
    // Ends every process still running in the job.
    void EndAll();
    // How many processes of the job are still running.
    DWORD Running() const;

private:
    HANDLE m_job = nullptr;
    std::vector<HANDLE> m_handles;
};

}  // namespace e2e

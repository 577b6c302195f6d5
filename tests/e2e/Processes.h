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
    // Takes a process started by one of ours (it is in the job already) by
    // its id; returns its handle, owned by this object.
    HANDLE Adopt(DWORD processId);
    // Ends every process still running in the job.
    void EndAll();
    // The file names of the job's processes from `folder` still running,
    // separated by blanks; empty when none runs. (Wine's desktop process,
    // started for the notification area, joins the job too.)
    std::wstring Running(const std::wstring& folder) const;

private:
    HANDLE m_job = nullptr;
    std::vector<HANDLE> m_handles;
};

}  // namespace e2e

#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace hosttest {

// A started program, ended by force if a test leaves it running.
class ChildProcess {
public:
    // Starts program (a full path) in folder; IsRunning() is false on failure.
    ChildProcess(const std::wstring& program, const std::wstring& folder);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_process != nullptr; }
    HANDLE Handle() const { return m_process; }
    // Waits up to the given time; false when it still runs.
    bool WaitForExit(DWORD milliseconds);
    DWORD ExitCode() const;

private:
    HANDLE m_process = nullptr;
};

// Waits (checking every 20 ms, up to the given time) until the file holds the
// line; false when it never does.
bool WaitForLine(const std::wstring& file, const std::string& line, DWORD milliseconds);

// The same for any text in the file.
bool WaitForText(const std::wstring& file, const std::string& text, DWORD milliseconds);

// The folder of the running test program, with a trailing backslash.
std::wstring TestProgramFolder();

// Whether a process of this session holds the host mutex.
bool HostMutexExists();

// With `first` running as the host: a second start of `program` ends at once
// with 0 and `openSeen` (waited for) confirms the first got the open
// request; then closing the tray window ends the first with 0 and the mutex
// is gone. whileSecondRuns, when given, runs right after the second start.
// Reports through the test's assertions.
void ExpectSecondStartOpensAndTrayCloseEnds(ChildProcess& first, const std::wstring& program,
                                            const std::wstring& folder, const std::function<bool()>& openSeen,
                                            const std::function<void(ChildProcess& second)>& whileSecondRuns = {});

// Sets an environment variable for this process and the programs it starts,
// and restores the old value when it goes.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const std::wstring& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::wstring m_name;
    std::wstring m_old;
    bool m_had;
};

}  // namespace hosttest

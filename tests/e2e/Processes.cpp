#include "Processes.h"

#include "StepFailure.h"

namespace e2e {

Processes::Processes() : m_job(CreateJobObjectW(nullptr, nullptr)) {
    if (!m_job) throw StepFailure("cannot create the job object for the run's processes");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
}

Processes::~Processes() {
    EndAll();
    for (HANDLE handle : m_handles) CloseHandle(handle);
    CloseHandle(m_job);
}

HANDLE Processes::Start(const std::wstring& program, const std::wstring& folder) {
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        folder.c_str(), &startup, &info)) {
        throw StepFailure("cannot start " + Narrow(program) + " (error " + std::to_string(GetLastError()) + ")");
    }
    // In the job before it runs, so nothing it starts escapes.
    AssignProcessToJobObject(m_job, info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    m_handles.push_back(info.hProcess);
    return info.hProcess;
}

void Processes::StartUnix(const std::wstring& program, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        throw StepFailure("cannot start " + Narrow(program) + " (error " + std::to_string(GetLastError()) + ")");
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

void Processes::EndAll() {
    TerminateJobObject(m_job, 1);
    for (HANDLE handle : m_handles) WaitForSingleObject(handle, 5000);
}

DWORD Processes::Running() const {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    if (!QueryInformationJobObject(m_job, JobObjectBasicAccountingInformation, &accounting, sizeof(accounting), nullptr)) {
        return 0;
    }
    return accounting.ActiveProcesses;
}

}  // namespace e2e

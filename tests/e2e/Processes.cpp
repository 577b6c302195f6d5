/*
 * Keeps the programs of a run in one job object that ends them all when it is closed. Programs are
 * started suspended and put into the job before their first instruction, and processes they start
 * join it too. Handles kept by Start and Adopt are the ones EndAll waits on and the destructor
 * closes. Running lists the job's live processes whose image lies in a given folder.
 */
#include "Processes.h"

#include "StepFailure.h"

namespace e2e {

Processes::Processes() : m_job(CreateJobObjectW(nullptr, nullptr)) {
    if (!m_job) throw StepFailure("cannot create the job object for the run's processes");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    // With KILL_ON_JOB_CLOSE, closing the job's last handle ends every process in it, also when
    // the test process exits without running the destructor.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
}

Processes::~Processes() {
    EndAll();
    for (HANDLE handle : m_handles) CloseHandle(handle);
    CloseHandle(m_job);
}

HANDLE Processes::Start(const std::wstring& program, const std::wstring& folder) {
    // The program is quoted as the command line's first token so spaces in its path survive; the
    // string is a writable copy because CreateProcessW may change the buffer.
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
    // Resumed only after the assignment; the thread handle is closed at once, while the process
    // handle is kept for EndAll and the destructor.
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    m_handles.push_back(info.hProcess);
    return info.hProcess;
}

HANDLE Processes::Adopt(DWORD processId) {
    // Rights to query the process, wait on it in EndAll and terminate it.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
    if (!process) throw StepFailure("cannot open process " + std::to_string(processId));
    m_handles.push_back(process);
    return process;
}

void Processes::EndAll() {
    // Every process in the job gets exit code 1; each kept handle is then waited on for up to five
    // seconds.
    TerminateJobObject(m_job, 1);
    for (HANDLE handle : m_handles) WaitForSingleObject(handle, 5000);
}

std::wstring Processes::Running(const std::wstring& folder) const {
    // Room for 64 ids: the one in the list structure plus 63 more right after it.
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST list;
        ULONG_PTR more[63];
    } ids = {};
    ids.list.NumberOfAssignedProcesses = 64;
    // A failed query gives an empty string, which reads as nothing running.
    if (!QueryInformationJobObject(m_job, JobObjectBasicProcessIdList, &ids, sizeof(ids), nullptr)) return {};
    std::wstring names;
    for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
        const DWORD id = static_cast<DWORD>(ids.list.ProcessIdList[i]);
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
        if (!process) continue;
        wchar_t path[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        // A zero wait that times out means the process is still running; processes that have
        // exited are skipped.
        if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
            if (!QueryFullProcessImageNameW(process, 0, path, &size) ||
                CompareStringOrdinal(path, static_cast<int>(folder.size()), folder.c_str(), static_cast<int>(folder.size()), TRUE) != CSTR_EQUAL) {
                CloseHandle(process);
                continue;
            }
            const wchar_t* name = wcsrchr(path, L'\\');
            // Each entry is the file name with its id, as name(1234), entries joined by single
            // blanks.
            names += (names.empty() ? L"" : L" ") + std::wstring(name ? name + 1 : path) + L"(" + std::to_wstring(id) + L")";
        }
        CloseHandle(process);
    }
    return names;
}

}  // namespace e2e

/*
 * Writes a minidump when the process meets an unhandled exception: the filter loads the dump
 * library from beside the program or the system folder, builds a time-stamped name in the
 * temporary folder into fixed buffers, writes the dump and tells the user where it went. Any
 * failure returns EXCEPTION_CONTINUE_SEARCH, handing the exception on; only a written dump returns
 * EXCEPTION_EXECUTE_HANDLER.
 */
#include "CrashDump.h"

#include <dbghelp.h>

#include <cwchar>

#include "WindowMessages.h"
#include "HostVersion.h"
#include "ModulePath.h"
#include "Seams.h"

namespace crash_dump {
namespace {

// The caption of the crash messages and the first part of a dump's name.
constexpr const wchar_t* kApplicationName = L"Kelvarin";
using MiniDumpWriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

constexpr const wchar_t* kDbgHelp = L"DBGHELP.DLL";

// Closes the dump file on every return of the filter; INVALID_HANDLE_VALUE, which CreateFileW
// gives on failure, is left alone.
class FileHolder {
public:
    explicit FileHolder(HANDLE file) : m_file(file) {}
    ~FileHolder() {
        if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    HANDLE Get() const { return m_file; }

private:
    HANDLE m_file;
};

}  // namespace

bool BuildDumpFileName(const wchar_t* tempFolder, const wchar_t* applicationName, const SYSTEMTIME& localTime,
                       wchar_t (&out)[kMaxName]) {
    // A negative result marks output that did not fit or failed, and a count of kMaxName or more
    // leaves no room for the terminator; either way out is emptied so no cut-off name is used.
    const int written = std::swprintf(out, kMaxName, L"%ls%ls%ls_%04u-%02u-%02u_%02u-%02u-%02u.dmp", tempFolder,
                                      applicationName, KELVARIN_HOST_VERSION_WIDE, localTime.wYear, localTime.wMonth,
                                      localTime.wDay, localTime.wHour, localTime.wMinute, localTime.wSecond);
    if (written < 0 || static_cast<std::size_t>(written) >= kMaxName) {
        out[0] = L'\0';
        return false;
    }
    return true;
}

bool TempFolder(wchar_t (&out)[kMaxName]) {
    // GetTempPathW gives 0 on failure, else the characters written without the terminator, or the
    // size it would need when the buffer is too small.
    const DWORD length = GetTempPathW(kMaxName, out);
    if (length == 0) {
        // The fallback folder is not checked here; if it is missing, CreateFileW fails later and
        // the filter hands the exception on.
        std::wcscpy(out, L"C:\\temp\\");
        return true;
    }
    // A longer answer is the size the folder would need: it cannot hold a name.
    return length < kMaxName;
}

std::vector<std::wstring> DbgHelpCandidates(const std::wstring& programPath) {
    std::vector<std::wstring> candidates;
    std::wstring beside = programPath;
    // A bare file name has no folder to look beside, so only the system copy is listed.
    if (beside.find_last_of(L"\\/") != std::wstring::npos) {
        RemoveFileName(beside);
        candidates.push_back(beside + kDbgHelp);
    }
    wchar_t system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // A length of MAX_PATH or more means the buffer was too small and 0 a failure; either way the
    // system candidate is left out.
    if (length > 0 && length < MAX_PATH) candidates.push_back(std::wstring(system) + L"\\" + kDbgHelp);
    return candidates;
}

HMODULE LoadDbgHelp(const std::wstring& programPath) {
    for (const std::wstring& candidate : DbgHelpCandidates(programPath)) {
        // A missing file moves straight on to the next candidate, and so does one that exists but
        // fails to load.
        if (GetFileAttributesW(candidate.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        if (HMODULE library = LoadLibraryW(candidate.c_str())) return library;
    }
    return nullptr;
}

void InstallCrashHandler() { SetUnhandledExceptionFilter(&CrashDumpFilter); }

LONG WINAPI CrashDumpFilter(EXCEPTION_POINTERS* exception) {
    const wchar_t* caption = kApplicationName;
    // The library is loaded only when a crash happens, from a full path each time.
    HMODULE library = LoadDbgHelp(GetModulePath());
    if (!library) {
        seams::ShowMessageBox(nullptr, L"DBGHELP.DLL not found", caption, MB_OK);
        return EXCEPTION_CONTINUE_SEARCH;
    }
    // The cast through void* turns the untyped address from GetProcAddress into the typed function
    // pointer.
    auto writeDump = reinterpret_cast<MiniDumpWriteDumpFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "MiniDumpWriteDump")));
    if (!writeDump) {
        seams::ShowMessageBox(nullptr, L"DBGHELP.DLL too old", caption, MB_OK);
        return EXCEPTION_CONTINUE_SEARCH;
    }
    wchar_t folder[kMaxName];
    wchar_t name[kMaxName];
    SYSTEMTIME now;
    GetLocalTime(&now);
    // No message box here: a folder or name that does not fit just hands the exception on.
    if (!TempFolder(folder) || !BuildDumpFileName(folder, caption, now, name)) return EXCEPTION_CONTINUE_SEARCH;

    FileHolder file(
        CreateFileW(name, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) return EXCEPTION_CONTINUE_SEARCH;

    MINIDUMP_EXCEPTION_INFORMATION information = {};
    information.ThreadId = GetCurrentThreadId();
    information.ExceptionPointers = exception;
    // FALSE: the exception pointers lie in this process's own memory, which is also the process
    // being dumped.
    information.ClientPointers = FALSE;
    // Room for the name plus the fixed wording of either message.
    wchar_t text[kMaxName + 64];
    LONG result = EXCEPTION_CONTINUE_SEARCH;
    if (writeDump(GetCurrentProcess(), GetCurrentProcessId(), file.Get(), MiniDumpNormal, &information, nullptr,
                  nullptr)) {
        std::swprintf(text, sizeof text / sizeof text[0], L"Something bad happens.\nDump file saved to '%ls'", name);
        // This value ends the process once the user has dismissed the message.
        result = EXCEPTION_EXECUTE_HANDLER;
    } else {
        std::swprintf(text, sizeof text / sizeof text[0], L"Failed to save dump file to '%ls' (error %lu)", name,
                      GetLastError());
    }
    seams::ShowMessageBox(nullptr, text, caption, MB_OK);
    return result;
}

}  // namespace crash_dump

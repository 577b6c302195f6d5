#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace crash_dump {

// Longest dump file name, terminating zero included: the name must be usable
// by every file function without the long-path prefix.
inline constexpr std::size_t kMaxName = MAX_PATH;

// Writes folder + application name + version + "_YYYY-MM-DD_HH-MM-SS.dmp"
// into out (kMaxName characters). False, with nothing usable in out, when the
// name would not fit: no dump is better than one in a cut-off folder.
// Allocates nothing, so it is safe inside the crash filter.
bool BuildDumpFileName(const wchar_t* tempFolder, const wchar_t* applicationName, const SYSTEMTIME& localTime,
                       wchar_t (&out)[kMaxName]);

// The temporary folder, "C:\temp\" when the system cannot say; false when
// the folder's name is too long for any dump name beside it.
bool TempFolder(wchar_t (&out)[kMaxName]);

// Where the dump library is looked for, in order: beside the program, then
// the system folder (by full path, never the search order).
std::vector<std::wstring> DbgHelpCandidates(const std::wstring& programPath);
HMODULE LoadDbgHelp(const std::wstring& programPath);

// Installs the filter that writes a minidump of an unhandled exception to
// the temporary folder and tells the user where it went.
void InstallCrashHandler();
LONG WINAPI CrashDumpFilter(EXCEPTION_POINTERS* exception);

}  // namespace crash_dump

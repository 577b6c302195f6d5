// The crash handler's file names and where it finds the dump library.
#include "CrashDump.h"

#include <gtest/gtest.h>

#include "TempDir.h"

namespace {

using crash_dump::kMaxName;

// A fixed time so the expected tail in the name test is known in advance; each field is
// zero-padded to its width in the name.
SYSTEMTIME Moment() {
    SYSTEMTIME time = {};
    time.wYear = 2026;
    time.wMonth = 1;
    time.wDay = 2;
    time.wHour = 3;
    time.wMinute = 4;
    time.wSecond = 5;
    return time;
}

TEST(CrashDumpTest, DumpNamesFitOrAreRefused) {
    // The tail repeats the version the name takes from the host's version macro, so the two must
    // agree.
    const std::wstring tail = L"Kelvarin2.1.1.1130_2026-01-02_03-04-05.dmp";
    // Room left for the folder after the tail and the terminator. The cases "C:\" + n letters +
    // "\" are n + 4 characters long, so n = longestFolder - 4 fits exactly and n = longestFolder -
    // 3 is one too many.
    const std::size_t longestFolder = kMaxName - 1 - tail.size();
    struct Case {
        std::wstring folder;
        bool fits;
    } cases[] = {
        {L"C:\\temp\\", true},
        {L"\\\\server\\share\\dumps\\", true},
        {L"C:\\" + std::wstring(longestFolder - 4, L'a') + L"\\", true},
        {L"C:\\" + std::wstring(longestFolder - 3, L'a') + L"\\", false},
        {L"C:\\" + std::wstring(250, L'a') + L"\\", false},
    };
    for (const Case& c : cases) {
        wchar_t name[kMaxName];
        const bool fits = crash_dump::BuildDumpFileName(c.folder.c_str(), L"Kelvarin", Moment(), name);
        EXPECT_EQ(fits, c.fits) << c.folder.size();
        if (fits) {
            EXPECT_EQ(std::wstring(name), c.folder + tail);
        } else {
            EXPECT_EQ(name[0], L'\0');
        }
    }
}

// Saves TMP and TEMP on construction and restores them, or removes those that were unset, on
// destruction, since GetTempPathW reads them and the test changes both.
class TempVariables {
public:
    TempVariables() {
        for (int i = 0; i < 2; ++i) {
            wchar_t value[kMaxName * 2] = {};
            // A zero result means the variable was unset, so the destructor removes it again.
            m_had[i] = GetEnvironmentVariableW(kNames[i], value, kMaxName * 2) > 0;
            m_values[i] = value;
        }
    }
    ~TempVariables() {
        for (int i = 0; i < 2; ++i) SetEnvironmentVariableW(kNames[i], m_had[i] ? m_values[i].c_str() : nullptr);
    }
    void Set(const std::wstring& folder) {
        for (const wchar_t* name : kNames) SetEnvironmentVariableW(name, folder.c_str());
    }

private:
    static constexpr const wchar_t* kNames[2] = {L"TMP", L"TEMP"};
    bool m_had[2] = {};
    std::wstring m_values[2];
};

TEST(CrashDumpTest, ATemporaryFolderTooLongForAnyNameIsRefused) {
    TempVariables variables;
    testsupport::TempDir dir;
    wchar_t folder[kMaxName];

    variables.Set(dir.Path());
    ASSERT_TRUE(crash_dump::TempFolder(folder));
    EXPECT_EQ(std::wstring(folder), dir.Path());

    // The system does not check that the folder exists. Windows answers the
    // size it would need (refused), Wine answers nothing (the fallback
    // folder); either way no cut-off folder is used.
    variables.Set(dir.Path() + std::wstring(300, L'd') + L"\\");
    const bool usable = crash_dump::TempFolder(folder);
    EXPECT_TRUE(!usable || std::wstring(folder) == L"C:\\temp\\") << folder;
}

// The path expected last in every candidate list, built the same way DbgHelpCandidates builds it.
std::wstring SystemDbgHelp() {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system) + L"\\DBGHELP.DLL";
}

TEST(CrashDumpTest, TheDumpLibraryIsLookedForBesideTheProgramThenInTheSystemFolder) {
    struct Case {
        std::wstring program;
        std::vector<std::wstring> expected;
    } cases[] = {
        {L"C:\\Apps\\Kelvarin\\Ostravey.exe", {L"C:\\Apps\\Kelvarin\\DBGHELP.DLL", SystemDbgHelp()}},
        {L"\\\\server\\share\\Ostravey.exe", {L"\\\\server\\share\\DBGHELP.DLL", SystemDbgHelp()}},
        {L"Ostravey.exe", {SystemDbgHelp()}},
    };
    // A program name without a folder gives only the system candidate.
    for (const Case& c : cases) EXPECT_EQ(crash_dump::DbgHelpCandidates(c.program), c.expected) << c.program;
}

std::wstring LoadedFrom(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

TEST(CrashDumpTest, ACopyBesideTheProgramIsLoadedElseTheSystemOne) {
    testsupport::TempDir withCopy;
    testsupport::TempDir without;
    // A copy of the system library beside a made-up program path; the program file itself need not
    // exist, since only its folder is used.
    ASSERT_TRUE(CopyFileW(SystemDbgHelp().c_str(), withCopy.File(L"DBGHELP.DLL").c_str(), FALSE));

    // The copy first, before the system library is in the process.
    HMODULE copy = crash_dump::LoadDbgHelp(withCopy.File(L"Ostravey.exe"));
    ASSERT_NE(copy, nullptr);
    // Paths are compared without case, as Windows file names ignore it.
    EXPECT_EQ(_wcsicmp(LoadedFrom(copy).c_str(), withCopy.File(L"DBGHELP.DLL").c_str()), 0) << LoadedFrom(copy);
    // Freed before the next load, so that load starts with no copy of the library in the process.
    FreeLibrary(copy);

    // With no copy in the program's folder, the system library is the one loaded.
    HMODULE system = crash_dump::LoadDbgHelp(without.File(L"Ostravey.exe"));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(_wcsicmp(LoadedFrom(system).c_str(), SystemDbgHelp().c_str()), 0) << LoadedFrom(system);
    FreeLibrary(system);
}

}  // namespace

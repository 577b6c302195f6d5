/*
 * Checks that GetModulePath and GetProgramPath match what GetModuleFileNameW reports for the test
 * program. Also checks how RemoveFileName cuts paths: drive-relative, UNC, forward slashes,
 * already-cut and empty paths, and a folder longer than MAX_PATH.
 */
#include "ModulePath.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(ModulePath, IsTheFileThatHoldsTheCode) {
    // Linked statically into this test program, so the program is the module.
    wchar_t program[MAX_PATH * 4] = {};
    // Four times MAX_PATH, so a long build folder is not cut.
    GetModuleFileNameW(nullptr, program, MAX_PATH * 4);
    EXPECT_EQ(GetModulePath(), program);
    EXPECT_NE(GetModulePath().find(L"common_tests.exe"), std::wstring::npos);
    EXPECT_EQ(GetProgramPath(), program);
}

TEST(RemoveFileName, KeepsDriveAndFolderWithTheSeparator) {
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Program Files\\Kelvarin\\Quennel.dll", L"C:\\Program Files\\Kelvarin\\"},
        {L"C:\\Quennel.dll", L"C:\\"},
        {L"Quennel.dll", L""},
        {L"C:Quennel.dll", L"C:"},
        {L"C:\\folder\\", L"C:\\folder\\"},
        {L"\\\\server\\share\\f.ini", L"\\\\server\\share\\"},
        {L"Z:/work/build/x.exe", L"Z:/work/build/"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        std::wstring path = c.path;
        RemoveFileName(path);
        EXPECT_EQ(path, c.expected) << testing::PrintToString(std::wstring(c.path));
    }
}

TEST(RemoveFileName, KeepsFoldersLongerThanMaxPath) {
    std::wstring folder = L"C:\\";
    while (folder.size() < 400) folder += L"long folder name\\";
    std::wstring path = folder + L"file.ini";
    RemoveFileName(path);
    EXPECT_EQ(path, folder);
}

}  // namespace

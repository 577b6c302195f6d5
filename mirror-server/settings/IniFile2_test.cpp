/*
 * Tests IniFile2 against real files in a temporary folder, reading raw bytes back wherever the
 * on-disk state matters.
 */
#include "IniFile2.h"

#include <gtest/gtest.h>

#include <vector>

#include "TempDir.h"

using testsupport::FileExists;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

TEST(IniFile2, MissingFileSectionOrKeyGivesTheDefault) {
    TempDir dir;
    WriteFileBytes(dir.File(L"s.ini"), "[Present]\r\nkey=value\r\n");
    struct Case {
        const wchar_t* file;
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* expected;
    };
    // Each row changes one thing from the first: a missing file, section or key each gives the
    // default.
    const Case cases[] = {
        {L"s.ini", L"Present", L"key", L"value"},
        {L"missing.ini", L"Present", L"key", L"fallback"},
        {L"s.ini", L"Absent", L"key", L"fallback"},
        {L"s.ini", L"Present", L"other", L"fallback"},
    };
    for (const Case& c : cases) {
        IniFile2 file(dir.File(c.file));
        EXPECT_EQ(file.GetString(c.section, c.key, L"fallback"), c.expected)
            << c.file << L" [" << c.section << L"] " << c.key;
    }
}

TEST(IniFile2, WrittenValuesAreOnDiskAtOnce) {
    TempDir dir;
    const std::wstring path = dir.File(L"w.ini");
    IniFile2 writer(path, 1);
    // Mode 1 is passed as well, and the raw bytes are read right after the call without going
    // through the private-profile functions.
    EXPECT_NE(writer.WriteString(L"DB", L"Path", L"D:\\Hist\\"), 0);
    EXPECT_NE(ReadFileBytes(path).find("Path=D:\\Hist\\"), std::string::npos);
    EXPECT_EQ(IniFile2(path).GetString(L"DB", L"Path", L""), L"D:\\Hist\\");
}

TEST(IniFile2, AFailedWriteIsReportedAsFailure) {
    TempDir dir;
    // The folder does not exist and is not created, so the write fails and WriteString returns 0.
    IniFile2 file(dir.File(L"no such folder\\x.ini"));
    EXPECT_EQ(file.WriteString(L"DB", L"Path", L"x"), 0);
    EXPECT_FALSE(FileExists(dir.File(L"no such folder\\x.ini")));
}

TEST(IniFile2, LongValuesAreCutTo9999Characters) {
    TempDir dir;
    const std::wstring path = dir.File(L"long.ini");
    // The file holds 12000 characters; the 10000-character buffer keeps 9999 of them plus the
    // null.
    WriteFileBytes(path, "[S]\r\nk=" + std::string(12000, 'v') + "\r\n");
    EXPECT_EQ(IniFile2(path).GetString(L"S", L"k", L""), std::wstring(9999, L'v'));
}

TEST(IniFile2, DeleteSectionRemovesOnlyThatSection) {
    TempDir dir;
    const std::wstring path = dir.File(L"d.ini");
    WriteFileBytes(path, "[Keep]\r\na=1\r\n[Drop]\r\nb=2\r\nc=3\r\n");
    IniFile2 file(path);
    EXPECT_NE(file.DeleteSection(L"Drop"), 0);
    EXPECT_EQ(file.GetString(L"Drop", L"b", L"gone"), L"gone");
    EXPECT_EQ(file.GetString(L"Keep", L"a", L""), L"1");

    // The bytes taken here let the test prove the second delete leaves the file untouched.
    const std::string before = ReadFileBytes(path);
    EXPECT_NE(file.DeleteSection(L"NeverThere"), 0);  // nothing to remove is no failure
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST(IniFile2, GetSectionCopiesTheEntries) {
    TempDir dir;
    const std::wstring path = dir.File(L"g.ini");
    WriteFileBytes(path, "[Other]\r\nz=9\r\n[S]\r\na=1\r\nb=two\r\n");
    std::vector<wchar_t> buffer(100, L'#');
    const DWORD copied = IniFile2(path).GetSection(L"S", buffer);
    // The count includes each entry's terminator but not the list's final extra null: "a=1" gives
    // 3+1 and "b=two" gives 5+1, making 10.
    const std::wstring expected(L"a=1\0b=two\0", 10);
    EXPECT_EQ(copied, expected.size());
    EXPECT_EQ(std::wstring(buffer.data(), expected.size()), expected);

    EXPECT_EQ(IniFile2(path).GetSection(L"Absent", buffer), 0u);
}

TEST(IniFile2, GetSectionUsesAtMost0x7FFFCharactersOfTheBuffer) {
    TempDir dir;
    const std::wstring path = dir.File(L"big.ini");
    std::string text = "[S]\r\n";
    for (int i = 0; i < 500; ++i) text += "key" + std::to_string(i) + "=" + std::string(90, 'x') + "\r\n";
    // There are 500 lines of about 97 characters each. The 40000-character buffer is larger than
    // 0x7FFF (32767), so the limit decides how much is written. When a section does not fit, the
    // API returns the size passed minus two, which stays below the limit.
    WriteFileBytes(path, text);  // about 48000 characters of entries

    std::vector<wchar_t> buffer(40000, L'#');
    const DWORD copied = IniFile2(path).GetSection(L"S", buffer);
    EXPECT_GT(copied, 0u);
    EXPECT_LT(copied, IniFile2::kMaxSectionChars);
    for (size_t i = IniFile2::kMaxSectionChars; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], L'#') << "written past the limit at " << i;
}

}  // namespace

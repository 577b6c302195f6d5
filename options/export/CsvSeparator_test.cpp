/*
 * Checks that the CSV export takes its field separator from the user's locale. CsvExporter's
 * default separator and ReadListSeparator must both match it, and an exported file must carry it
 * at the start of each line. Setting KELVARIN_EXPECT_LOCALE pins the run to one locale, which the
 * test asserts before anything else.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "CsvExporter.h"
#include "CsvText.h"
#include "TempDir.h"

namespace {

// The separator of the user's locale: known ones from a table, any other as
// the system names it.
std::wstring ExpectedSeparator(const std::wstring& locale) {
    // For these two locales the separator is fixed here, so a wrong read from the system cannot
    // agree with itself; any other locale takes the system's value.
    if (locale == L"en-US") return L",";
    if (locale == L"de-DE") return L";";
    wchar_t separator[8] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SLIST, separator, 8);
    return separator;
}

std::wstring UserLocale() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    return name;
}

TEST(CsvSeparatorTest, FollowsTheUserLocaleIntoEveryLine) {
    const std::wstring locale = UserLocale();
    // The German run must really be German.
    if (const char* wanted = std::getenv("KELVARIN_EXPECT_LOCALE")) {
        ASSERT_EQ(locale, std::wstring(wanted, wanted + std::strlen(wanted)));
    }
    const std::wstring expected = ExpectedSeparator(locale);
    ASSERT_FALSE(expected.empty());

    const CsvExporter exporter;
    EXPECT_EQ(exporter.Separator().wide, expected);
    // The expected bytes narrow each wide unit to one byte, which equals UTF-8 only for an ASCII
    // separator.
    EXPECT_EQ(ReadListSeparator().utf8, std::string(expected.begin(), expected.end()));

    testsupport::TempDir dir;
    const std::wstring path = dir.File(L"out.csv");
    const int result = exporter.ExportMessages(
        {{std::nullopt, L"Ann", L"a"}, {std::nullopt, L"Ben", L"b"}}, [&](const std::wstring&) { return path; }, {},
        [](const ExportJob& job) -> INT_PTR {
            job([] { return false; }, [](int) {});
            return IDOK;
        });
    ASSERT_EQ(result, 0);
    const std::string s(expected.begin(), expected.end());
    // With no date, each of a message's two lines starts directly with the separator: "Ann", then
    // "a", then "Ben", then "b", each ended by CR LF after the leading mark.
    EXPECT_EQ(testsupport::ReadFileBytes(path),
              "\xEF\xBB\xBF" + s + "\"Ann\"\r\n" + s + "\"a\"\r\n" + s + "\"Ben\"\r\n" + s + "\"b\"\r\n");
}

}  // namespace

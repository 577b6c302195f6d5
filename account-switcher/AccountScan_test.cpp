// Which folders below the messenger's folder count as accounts.
#include "AccountScan.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "TempDir.h"

namespace {

// Creates root, then each prefix of the backslash-separated relative path: "a\gina" makes root\a,
// then root\a\gina. Failures on folders that already exist are ignored.
void MakeFolders(const std::wstring& root, const std::wstring& relative) {
    std::wstring path = root;
    CreateDirectoryW(root.c_str(), nullptr);
    std::size_t start = 0;
    // The test is <= rather than < so that the last segment, which ends at relative.size(), is
    // also created.
    while (start <= relative.size()) {
        // find returns npos when no backslash is left, and min turns that into the end of the
        // string.
        const std::size_t end = std::min(relative.find(L'\\', start), relative.size());
        path += L"\\" + relative.substr(start, end - start);
        CreateDirectoryW(path.c_str(), nullptr);
        start = end + 1;
    }
}

void PutFile(const std::wstring& root, const std::wstring& folder, const std::wstring& name) {
    MakeFolders(root, folder);
    testsupport::WriteFileBytes(root + L"\\" + folder + L"\\" + name, "x");
}

// ScanForAccounts returns names in the file system's order, so both sides are sorted before they
// are compared.
std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AccountScanTest, FoldersHoldingMainDbAreAccountsByTheirName) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::wstring, std::wstring>> files;  // folder below Skype, file name
        std::vector<std::wstring> expected;
    } cases[] = {
        {"plain", {{L"alice", L"main.db"}}, {L"alice"}},
        {"final # read as .", {{L"bob#", L"main.db"}}, {L"bob."}},
        {"dot folders not entered", {{L".hidden", L"main.db"}, {L"carol\\.cache", L"main.db"}}, {}},
        {"nested", {{L"group\\dave", L"main.db"}, {L"group", L"other.db"}}, {L"dave"}},
        {"only exactly main.db", {{L"erin", L"Main.db"}, {L"frank", L"main.db-journal"}}, {}},
        {"one name twice", {{L"a\\gina", L"main.db"}, {L"b\\gina", L"main.db"}}, {L"gina", L"gina"}},
        {"non-ANSI names exact", {{L"\x0444\x0451\x0434\x043E\x0440", L"main.db"}, {L"\x5F20\x4F1F#", L"main.db"}},
         {L"\x0444\x0451\x0434\x043E\x0440", L"\x5F20\x4F1F."}},
        {"the messenger folder itself", {{L"", L"main.db"}}, {L"Skype"}},
    };
    // Each case gets a fresh temporary folder, so files from one case cannot show up in another.
    for (const Case& c : cases) {
        testsupport::TempDir appData;
        const std::wstring root = appData.Path() + L"Skype";
        CreateDirectoryW(root.c_str(), nullptr);
        for (const auto& [folder, name] : c.files) {
            // An empty folder puts main.db directly in Skype. The expected account is then
            // "Skype", because the top folderName names it.
            if (folder.empty())
                testsupport::WriteFileBytes(root + L"\\" + name, "x");
            else
                PutFile(root, folder, name);
        }
        std::vector<std::wstring> accounts;
        // Path() is joined straight to "Skype" above, so it ends in a separator. That last
        // character is dropped here because ScanForAccounts inserts its own backslash.
        ScanForAccounts(L"Skype", appData.Path().substr(0, appData.Path().size() - 1), accounts);
        EXPECT_EQ(Sorted(accounts), Sorted(c.expected)) << c.what;
    }
}

TEST(AccountScanTest, NoMessengerFolderOrNoVariableFindsNothing) {
    testsupport::TempDir appData;
    std::vector<std::wstring> accounts;
    // The folder does not exist, so FindFirstFileW fails and the scan returns before adding
    // anything.
    ScanForAccounts(L"Skype", appData.Path() + L"missing", accounts);
    EXPECT_TRUE(accounts.empty());

    wchar_t old[32768] = {};
    // The current value is saved so that the final line can put it back, or delete the variable if
    // there was none.
    const bool had = GetEnvironmentVariableW(L"APPDATA", old, 32768) > 0;
    // A null value deletes the variable, so GetEnvironmentVariableW returns 0 and no scan runs.
    SetEnvironmentVariableW(L"APPDATA", nullptr);
    EXPECT_TRUE(FindMessengerAccounts().empty());
    PutFile(appData.Path() + L"Skype", L"zoe", L"main.db");
    SetEnvironmentVariableW(L"APPDATA", appData.Path().substr(0, appData.Path().size() - 1).c_str());
    EXPECT_EQ(FindMessengerAccounts(), std::vector<std::wstring>{L"zoe"});
    SetEnvironmentVariableW(L"APPDATA", had ? old : nullptr);
}

}  // namespace

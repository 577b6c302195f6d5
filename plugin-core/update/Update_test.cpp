#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

#include "CheckForUpdate.h"
#include "DownloadText.h"
#include "IniFile.h"
#include "ProductVersion.h"
#include "SupportRequest.h"
#include "TempDir.h"
#include "VersionCompare.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteFileBytes;

std::wstring FileUrl(std::wstring path) {
    for (auto& c : path)
        if (c == L'\\') c = L'/';
    return L"file:///" + path;
}

// Points TEMP at a folder of its own, so a test sees every file the
// download leaves behind.
class OwnTemp {
public:
    OwnTemp() { SetEnvironmentVariableW(L"TEMP", m_dir.Path().c_str()); }
    // The handler is cleared first, so a test's capturing lambda can't be called after the test's
    // locals are gone. TEMP is then removed from the environment.
    ~OwnTemp() {
        SetDownloadHandler({});
        SetEnvironmentVariableW(L"TEMP", nullptr);
    }
    // Any entry other than "." and ".." counts as left behind. A folder that can't be listed
    // counts as empty.
    bool Empty() const {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((m_dir.Path() + L"*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return true;
        bool empty = true;
        do {
            const std::wstring name = data.cFileName;
            if (name != L"." && name != L"..") empty = false;
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return empty;
    }

private:
    TempDir m_dir;
};

std::wstring Published(const TempDir& dir, const std::string& content) {
    // The counter gives each published file its own name, so no case can read an earlier case's
    // content.
    static int counter = 0;
    const std::wstring file = dir.File(L"ActualVersion" + std::to_wstring(++counter) + L".xml");
    WriteFileBytes(file, content);
    return FileUrl(file);
}

std::string UpdateXml(const std::string& version) {
    return "<?xml version=\"1.0\"?>\r\n<Update>\r\n  <Update_Version>" + version +
           "</Update_Version>\r\n</Update>\r\n";
}

TEST(VersionCompare, PublishedVersionsAgainstOurOwn) {
    // The cases below are written against this exact version, so changing it means rewriting them.
    ASSERT_STREQ(kProductVersionText, L"2.1.0.1123");
    struct Case {
        const wchar_t* remote;
        bool newer;
    } cases[] = {
        {L"2.1.0.1124", true},
        {L"3.0.0.0", true},  // fewer digits than our own, still newer
        {L"2.2", true},      // missing parts are 0
        {L"2.1.1", true},
        {L"65535.0.0.0", true},
        {L"2.1.0.1123", false},
        {L"2.1.0.112", false},
        {L"2.1", false},
        {L"2.1.0.99999999999", false},  // a part beyond 65535
        {L"2.1.0.65536", false},
        {L"2.1.0.1124.1", false},  // a fifth part
        {L"2.x", false},
        {L"", false},
        {L"2..1", false},
        {L".3", false},
        {L"3.", false},
        {L" 3.0", false},
        {L"-3.0", false},
        {L"0003.0000000000000000000000000001", false},  // 33 characters
    };
    for (const auto& c : cases) EXPECT_EQ(IsNewerVersion(c.remote, kProductVersionText), c.newer) << c.remote;
}

TEST(VersionCompare, PartsAreReadAsNumbers) {
    EXPECT_EQ(ParseVersion(L"2.10"), (VersionParts{2, 10, 0, 0}));
    EXPECT_EQ(ParseVersion(L"007.1.2.3"), (VersionParts{7, 1, 2, 3}));
    EXPECT_TRUE(IsNewerVersion(L"2.10", L"2.9.9.9"));
    EXPECT_FALSE(ParseVersion(L"1.2.3.4.5"));
}

TEST(UpdateVersionTag, TakesTheTextBetweenTheFirstTags) {
    struct Case {
        std::string text;
        std::optional<std::string> version;
    } cases[] = {
        {"<a><Update_Version>2.2</Update_Version></a>", "2.2"},
        {"<Update_Version>1</Update_Version><Update_Version>9</Update_Version>", "1"},
        {"</Update_Version>x<Update_Version>2.5", "2.5"},  // closing tag first: the rest
        {"</Update_Version>2.5", std::nullopt},              // closing tag only
        {"<Update_Version>2.5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractUpdateVersion(c.text), c.version) << c.text;
}

// Each case passes through download, extraction and comparison, and `remote` stays empty whenever
// the answer is false.
TEST(CheckForUpdate, ReadsPublishedFilesOffline) {
    OwnTemp temp;
    TempDir site;
    struct Case {
        std::string content;
        bool newer;
        std::wstring remote;
    } cases[] = {
        {UpdateXml("2.1.0.1124"), true, L"2.1.0.1124"},
        {UpdateXml("3.0.0.0"), true, L"3.0.0.0"},
        {UpdateXml("2.2"), true, L"2.2"},
        {UpdateXml("2.1.0.1123"), false, L""},
        {UpdateXml("2.1.0.112"), false, L""},
        {UpdateXml("2.1"), false, L""},
        {UpdateXml("2.1.0.99999999999"), false, L""},
        {UpdateXml("2.x"), false, L""},
        {UpdateXml("9.9<script>alert(1)</script>"), false, L""},
        {"<Update>2.2</Update_Version></Update>", false, L""},
        // Words are joined without their white space.
        {"<Update_Version>\r\n  2.2 </Update_Version>", true, L"2.2"},
    };
    for (const auto& c : cases) {
        std::wstring remote;
        EXPECT_EQ(CheckForUpdate(remote, Published(site, c.content)), c.newer) << c.content.c_str();
        EXPECT_EQ(remote, c.remote) << c.content.c_str();
    }
    // Checked after all the cases, so no case may leave its temporary file behind.
    EXPECT_TRUE(temp.Empty()) << "a temporary file was left behind";
}

TEST(CheckForUpdate, FailedDownloadsAreNoNewerVersion) {
    OwnTemp temp;
    TempDir site;
    std::wstring remote;
    // A missing file fails the download itself.
    EXPECT_FALSE(CheckForUpdate(remote, FileUrl(site.File(L"missing.xml"))));
    // Nothing listens on the discard port.
    EXPECT_FALSE(CheckForUpdate(remote, L"http://127.0.0.1:9/ActualVersion.xml"));
    EXPECT_TRUE(remote.empty());
    EXPECT_TRUE(temp.Empty());
}

TEST(CheckForUpdate, TemporaryFileGoesWhenTheDownloadFailsHalfway) {
    OwnTemp temp;
    std::wstring written;
    // The handler writes a newer version and then reports failure. The failure alone must decide
    // the result, and the partly written file must still be removed.
    SetDownloadHandler([&](const std::wstring&, const std::wstring& file, const DownloadStop&) {
        written = file;
        WriteFileBytes(file, UpdateXml("9.0"));
        return E_FAIL;
    });
    std::wstring remote;
    EXPECT_FALSE(CheckForUpdate(remote, L"https://updates.kelvarin.example/x.xml"));
    ASSERT_FALSE(written.empty());
    // After the last backslash come 38 characters, a braced GUID, hence size - 39.
    EXPECT_EQ(written.rfind(L'\\'), written.size() - 39) << "the file is named by a braced GUID";
    EXPECT_TRUE(temp.Empty());
}

TEST(CheckForUpdate, AddressComesFromTheSettings) {
    OwnTemp temp;
    TempDir settingsDir;
    // Clears any cached settings path so this folder's PluginSettings.ini is read. It is cleared
    // again at the end so later tests don't inherit it.
    ForgetPluginSettingsPath();
    IniFile(IniFile::PluginSettings, settingsDir.Path())
        .WriteString(L"HistoryApplication", L"SettingsPath", settingsDir.Path());
    IniFile app(IniFile::ApplicationSettings, L"");
    // With no UpdateInfoUrl set, the default address is used.
    EXPECT_EQ(UpdateInfoAddress(app),
              L"https://updates.kelvarin.example/download/products/kelvarin/ActualVersion.xml");
    std::wstring asked;
    SetDownloadHandler([&](const std::wstring& address, const std::wstring&, const DownloadStop&) {
        asked = address;
        return E_FAIL;
    });
    // Once set, the configured address reaches the download unchanged.
    app.WriteString(L"Update", L"UpdateInfoUrl", L"file:///C:/elsewhere.xml");
    std::wstring remote;
    EXPECT_FALSE(CheckForUpdate(remote, app));
    EXPECT_EQ(asked, L"file:///C:/elsewhere.xml");
    ForgetPluginSettingsPath();
}

// With `cancelled` set, the stop is due at once, so DownloadToFile answers E_ABORT before
// downloading anything. Clearing the flag lets the same stop through, and 9.0 is newer than our
// own version.
TEST(CheckForUpdate, StoppedDownloadIsNotStarted) {
    OwnTemp temp;
    TempDir site;
    std::atomic<bool> cancelled{true};
    DownloadStop stop;
    stop.cancelled = &cancelled;
    std::wstring remote;
    EXPECT_FALSE(CheckForUpdate(remote, Published(site, UpdateXml("9.0")), stop));
    cancelled = false;
    EXPECT_TRUE(CheckForUpdate(remote, Published(site, UpdateXml("9.0")), stop));
}

// The comparison is exact, so any change to the subject or body must be repeated here.
TEST(SupportRequest, LinkIsTheExactMailRequest) {
    EXPECT_EQ(SupportRequestLink(),
              L"mailto:support@kelvarin.example?subject=Kelvarin Support Request&body=Hello%0D%0A%0D%0AIssue "
              L"description*:%0D%0A%0D%0A%0D%0A%0D%0A*note: please describe your issue with details, if it is "
              L"possible, attach necessary screenshots%0D%0A%0D%0A%0D%0ASystem details:%0D%0A%0D%0A%0D%0A");
}

}  // namespace

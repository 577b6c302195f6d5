// The built host with the built plug-in and server on a made-up account
// (an online account, a schema-18 history, tracing on), as separate
// processes under the test display.
#include <gtest/gtest.h>

#include <functional>

#include "ChildProcess.h"
#include "HistoryDb.h"
#include "MainDb.h"
#include "ProcessWindows.h"
#include "TempDir.h"
#include "UniqueHandle.h"
#include "WindowMessages.h"

using hosttest::ChildProcess;
using hosttest::HostMutexExists;
using hosttest::ScopedVariable;
using hosttest::WaitForText;

namespace {

constexpr DWORD kGenerous = 120000;

// The online account demo.user with one conversation and one message below
// a folder of its own, which the tests' hosts take as %APPDATA%.
class MadeUpAccount {
public:
    // others: further online accounts after it in name order, each found
    // and watched while the host binds its server.
    explicit MadeUpAccount(int others = 0) {
        for (const wchar_t* folder : {L"AppData", L"AppData\\Skype", L"AppData\\Skype\\demo.user",
                                      L"AppData\\Skype\\demo.user\\Kelvarin"})
            CreateDirectoryW((m_dir.Path() + folder).c_str(), nullptr);
        for (int other = 1; other <= others; ++other) {
            const std::string name = "peer" + std::to_string(100 + other);
            const std::wstring folder = m_dir.Path() + L"AppData\\Skype\\" + std::wstring(name.begin(), name.end());
            CreateDirectoryW(folder.c_str(), nullptr);
            testsupport::MainDb::Create(folder + L"\\main.db").AddAccount({.id = 1, .skypename = name});
        }
        {
            auto db = testsupport::MainDb::Create(MainDbPath());
            db.AddAccount({.id = 1, .skypename = "demo.user", .displayname = "Demo User"});
            db.AddContact({.id = 1, .skypename = "bob", .displayname = "Bob"});
            db.AddConversation({.id = 1, .identity = "bob", .type = 1, .displayname = "Bob"});
            db.AddMessage({.id = 1, .convoId = 1, .author = "bob", .timestamp = 1700000000, .bodyXml = std::string("hi")});
        }
        testsupport::CreateHistoryDb(HistoryPath(), 18);
        const std::wstring settings = Folder() + L"Kelvarin\\HistoryApplicationSettings.ini";
        WritePrivateProfileStringW(L"Logging", L"LoggingInfo", L"1", settings.c_str());
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, settings.c_str());
    }
    std::wstring Folder() const { return m_dir.Path() + L"AppData\\Skype\\demo.user\\"; }
    std::wstring MainDbPath() const { return Folder() + L"main.db"; }
    std::wstring HistoryPath() const { return Folder() + L"Kelvarin\\tovralin.db"; }
    std::wstring Log() const { return Folder() + L"Kelvarin\\plugin.log"; }
    const std::wstring& Path() const { return m_dir.Path(); }

private:
    testsupport::TempDir m_dir;
    ScopedVariable m_appData{L"APPDATA", m_dir.Path() + L"AppData"};
};

std::wstring HostProgram() { return std::wstring(KELVARIN_BIN_DIR) + L"\\Ostravey.exe"; }

// Looks every 20 ms, up to the given time, until `done`.
bool WaitUntil(DWORD milliseconds, const std::function<bool()>& done) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (!done()) {
        if (GetTickCount64() > end) return false;
        Sleep(20);
    }
    return true;
}

// A message box of the process (caption "Kelvarin"), or null.
HWND BoxOf(const ChildProcess& host) {
    return testsupport::FindProcessWindow(GetProcessId(host.Handle()), L"#32770", L"Kelvarin");
}

// The text of a box of another process: its static controls answer WM_GETTEXT.
std::wstring BoxText(HWND box) {
    std::wstring text;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t part[1024] = {};
        DWORD_PTR length = 0;
        SendMessageTimeoutW(child, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(part), SMTO_ABORTIFHUNG, 5000, &length);
        text += part;
        text += L"\n";
    }
    return text;
}

// Closes the host through its tray window, answering a box left up first.
void EndHost(ChildProcess& host) {
    if (HWND box = BoxOf(host)) PostMessageW(box, WM_COMMAND, IDOK, 0);
    HWND tray = testsupport::FindProcessWindow(GetProcessId(host.Handle()), wm::TRAY_WINDOW_CLASS,
                                               wm::TRAY_WINDOW_TITLE);
    ASSERT_NE(tray, nullptr);
    PostMessageW(tray, WM_CLOSE, 0, 0);
    ASSERT_TRUE(host.WaitForExit(kGenerous)) << "closing the tray window did not end the host";
}

TEST(HostWithPluginTest, ASecondStartOpensTheHistoryOfTheFirstAndClosingTheTrayEndsIt) {
    ASSERT_FALSE(HostMutexExists()) << "another host is running in this Wine prefix";
    MadeUpAccount account;
    ChildProcess first(HostProgram(), account.Path());
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForText(account.Log(), "Quennel::StoreOpened", kGenerous)) << "the plug-in never opened the store";

    hosttest::ExpectSecondStartOpensAndTrayCloseEnds(first, HostProgram(), account.Path(), [&] {
        return WaitForText(account.Log(), "EventsHandler::OpenHistory", kGenerous);
    });
}

// The history's message count, or empty while the host holds it locked.
std::wstring StoredMessages(const MadeUpAccount& account) {
    try {
        return testsupport::QueryHistoryValue(account.HistoryPath(), L"select count(*) from Messages");
    } catch (const std::exception&) {
        return {};
    }
}

// A double click, or an autostart racing a click: the second start asks
// for the window while the first still attaches its account (the accounts
// it finds make that take a while, serving messages). The window opens
// without a log-on box, and the account mirrors meanwhile with no box
// answered.
TEST(HostWithPluginTest, ASecondStartDuringTheFirstsAttachmentOpensTheWindowWithoutABox) {
    ASSERT_FALSE(HostMutexExists()) << "another host is running in this Wine prefix";
    MadeUpAccount account(20);
    ChildProcess first(HostProgram(), account.Path());
    ASSERT_TRUE(first.Started());
    // The race itself: the second start comes once the first has begun
    // opening the account's store, its attachment under way.
    ASSERT_TRUE(WaitForText(account.Log(), "LoadNardwell", kGenerous)) << "the first start never began attaching";
    {
        ChildProcess second(HostProgram(), account.Path());
        ASSERT_TRUE(second.Started());
        ASSERT_TRUE(second.WaitForExit(kGenerous)) << "the second start kept running";
    }
    {
        auto db = testsupport::MainDb::Open(account.MainDbPath());
        db.AddMessage({.id = 2, .convoId = 1, .author = "bob", .timestamp = 1700000100,
                       .bodyXml = std::string("written meanwhile")});
    }
    const DWORD process = GetProcessId(first.Handle());
    HWND window = nullptr, box = nullptr;
    const bool answered = WaitUntil(kGenerous, [&] {
        window = testsupport::FindProcessWindow(process, L"KelvarinHistoryWindow", L"Kelvarin");
        box = BoxOf(first);
        return window || box;
    });
    EXPECT_TRUE(answered) << "the open request was neither answered nor refused";
    EXPECT_EQ(box, nullptr) << "a box came up: " << testing::PrintToString(box ? BoxText(box) : L"");
    EXPECT_NE(window, nullptr) << "the window asked for did not open";
    if (!box) {
        EXPECT_TRUE(WaitUntil(kGenerous, [&] { return StoredMessages(account) == L"2"; }))
            << "the message written meanwhile was not mirrored";
        EXPECT_EQ(BoxOf(first), nullptr) << "a box came up while the account mirrored";
    }
    EndHost(first);
}

// Another program holds the history open with no sharing as the host
// starts: the "in use" box comes within a few seconds of the store's try,
// as for a database lock, and closes by itself once the history opens.
TEST(HostWithPluginTest, AHistoryHeldWithoutSharingAtStartIsToldAtOnceAndItsBoxGoesWhenItOpens) {
    ASSERT_FALSE(HostMutexExists()) << "another host is running in this Wine prefix";
    // Far below the half minute the first synchronisation spent on such a
    // file before anyone heard of it.
    constexpr DWORD kToldWithinMs = 10000;
    MadeUpAccount account;
    UniqueHandle held(CreateFileW(account.HistoryPath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    ChildProcess host(HostProgram(), account.Path());
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(WaitForText(account.Log(), "LoadNardwell", kGenerous)) << "the plug-in never tried the store";
    HWND box = nullptr;
    EXPECT_TRUE(WaitUntil(kToldWithinMs, [&] {
        box = BoxOf(host);
        return box && BoxText(box).find(L" is in use by another program.") != std::wstring::npos;
    })) << "no \"in use\" box within " << kToldWithinMs << " ms of the store's try";

    held.Reset();
    EXPECT_TRUE(WaitForText(account.Log(), "opened once it was free", kGenerous)) << "the history never opened";
    if (box) {
        EXPECT_TRUE(WaitUntil(kGenerous, [&] { return !IsWindow(box); })) << "the box stayed after the history opened";
    }
    EndHost(host);
}

}  // namespace

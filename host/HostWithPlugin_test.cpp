// The built host with the built plug-in and server on a made-up account
// (an online account, a schema-18 history, tracing on), as separate
// processes under the test display.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "HistoryDb.h"
#include "MainDb.h"
#include "TempDir.h"
#include "WindowMessages.h"

using hosttest::ChildProcess;
using hosttest::HostMutexExists;
using hosttest::ScopedVariable;
using hosttest::WaitForText;

namespace {

constexpr DWORD kGenerous = 120000;

TEST(HostWithPluginTest, ASecondStartOpensTheHistoryOfTheFirstAndClosingTheTrayEndsIt) {
    ASSERT_FALSE(HostMutexExists()) << "another host is running in this Wine prefix";
    testsupport::TempDir dir;
    const std::wstring account = dir.Path() + L"AppData\\Skype\\demo.user\\";
    for (const wchar_t* folder : {L"AppData", L"AppData\\Skype", L"AppData\\Skype\\demo.user",
                                  L"AppData\\Skype\\demo.user\\Kelvarin"})
        CreateDirectoryW((dir.Path() + folder).c_str(), nullptr);
    {
        auto db = testsupport::MainDb::Create(account + L"main.db");
        db.AddAccount({.id = 1, .skypename = "demo.user", .displayname = "Demo User"});
        db.AddContact({.id = 1, .skypename = "bob", .displayname = "Bob"});
        db.AddConversation({.id = 1, .identity = "bob", .type = 1, .displayname = "Bob"});
        db.AddMessage({.id = 1, .convoId = 1, .author = "bob", .timestamp = 1700000000, .bodyXml = std::string("hi")});
    }
    testsupport::CreateHistoryDb(account + L"Kelvarin\\tovralin.db", 18);
    const std::wstring settings = account + L"Kelvarin\\HistoryApplicationSettings.ini";
    WritePrivateProfileStringW(L"Logging", L"LoggingInfo", L"1", settings.c_str());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, settings.c_str());
    const std::wstring log = account + L"Kelvarin\\plugin.log";

    ScopedVariable appData(L"APPDATA", dir.Path() + L"AppData");
    const std::wstring program = std::wstring(KELVARIN_BIN_DIR) + L"\\Ostravey.exe";
    ChildProcess first(program, dir.Path());
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForText(log, "Quennel::StoreOpened", kGenerous)) << "the plug-in never opened the store";

    hosttest::ExpectSecondStartOpensAndTrayCloseEnds(
        first, program, dir.Path(), [&] { return WaitForText(log, "EventsHandler::OpenHistory", kGenerous); });
}

}  // namespace

// The messenger's side of the run command, under Wine:
//   demo-messenger write        makes up an account in %APPDATA%\Skype when
//                               none is there (a real account is never touched)
//   demo-messenger feed [s]     adds a message to the made-up account every
//                               s seconds and prints each as it reaches the
//                               history database
//   demo-messenger close-host   closes the running host through its tray window
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "BodyXmlToText.h"
#include "HistoryDb.h"
#include "MainDb.h"
#include "TempDir.h"
#include "WindowMessages.h"

namespace {

namespace fs = std::filesystem;

// Marks an account as ours: only such an account gets messages.
constexpr const wchar_t* kMarker = L"made-up-by-kelvarin";
// Author and owner name of the made-up account. DemoAccount spells the same string as the folder
// name, so the two have to stay equal.
constexpr const char* kOwner = "demo.user";

// 32768 wide characters is the largest size an environment variable can have. A result of 0 means
// unset or empty, and a result at or above the buffer size means it did not fit; both give an
// empty path, which Write reports.
fs::path MessengerFolder() {
    wchar_t appData[32768] = {};
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", appData, 32768);
    if (length == 0 || length >= 32768) return {};
    return fs::path(appData) / L"Skype";
}

// Any main.db at any depth counts, the made-up account's own included, so running write a second
// time writes nothing. An iteration error ends the loop with false.
bool HasAnyAccount(const fs::path& messenger) {
    std::error_code error;
    if (!fs::exists(messenger, error)) return false;
    for (auto it = fs::recursive_directory_iterator(messenger, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->path().filename() == L"main.db") return true;
    }
    return false;
}

fs::path DemoAccount() { return MessengerFolder() / L"demo.user"; }

int Write() {
    const fs::path messenger = MessengerFolder();
    if (messenger.empty()) {
        std::printf("APPDATA is not set\n");
        return 1;
    }
    if (HasAnyAccount(messenger)) {
        std::printf("messenger accounts found in %ls: nothing written\n", messenger.c_str());
        return 0;
    }
    // create_directories throws std::filesystem::filesystem_error on failure; wmain catches it and
    // exits with 1.
    fs::create_directories(DemoAccount());
    const std::int64_t now = std::time(nullptr);
    auto db = testsupport::MainDb::Create((DemoAccount() / L"main.db").wstring(), testsupport::MainDbSchema::V70, true);
    db.AddAccount({.id = 1, .skypename = kOwner, .displayname = "Demo User", .status = 7});
    db.AddContact({.id = 1, .skypename = kOwner, .displayname = "Demo User"});
    db.AddContact({.id = 2, .skypename = "bob", .displayname = "Bob"});
    db.AddConversation({.id = 1, .identity = "bob", .type = 1, .displayname = "Bob"});
    for (const char* who : {kOwner, "bob"}) db.AddParticipant({.convoId = 1, .identity = std::string(who)});
    const char* bodies[] = {
        "Hi, I&apos;m here",
        "<b raw_pre=\"*\" raw_post=\"*\">bold</b> and <a href=\"https://example.org/x\">https://example.org/x</a>",
        "<files alt=\"\"><file size=\"2336020\" index=\"0\">test.zip</file></files>",
    };
    std::int64_t id = 1;
    for (const char* body : bodies) {
        // With id 1, 2 and 3 the timestamps are three, two and one hours before now; odd ids are
        // written by bob and even ids by the owner.
        db.AddMessage({.id = id, .convoId = 1, .author = id % 2 ? "bob" : kOwner, .timestamp = now - 3600 * (4 - id),
                       .bodyXml = std::string(body)});
        ++id;
    }
    // The marker is written last, so Feed does not find one when an earlier step threw.
    testsupport::WriteFileBytes((DemoAccount() / kMarker).wstring(), "");
    std::printf("made-up messenger account %s written to %ls\n", kOwner, DemoAccount().c_str());
    return 0;
}

// Every exception becomes an empty string, which callers take as "not readable now, try later".
std::wstring Value(const fs::path& file, const std::wstring& sql) {
    try {
        return testsupport::QueryHistoryValue(file.wstring(), sql);
    } catch (const std::exception&) {
        return std::wstring();  // busy while the host writes: asked again
    }
}

// The loop has no exit: feed runs until the process is stopped or an exception reaches wmain.
int Feed(int seconds) {
    const fs::path account = DemoAccount();
    if (!fs::exists(account / kMarker)) {
        std::printf("no made-up account: no messages are added to a real one\n");
        return 0;
    }
    const fs::path mainDb = account / L"main.db";
    const fs::path history = account / L"Kelvarin" / L"tovralin.db";
    const char* lines[] = {"Are you there?", "<ss type=\"smile\">:)</ss> see you &amp; bye",
                           "Lunch at <b raw_pre=\"*\" raw_post=\"*\">12</b>?", "O'Brien says &quot;hi&quot;"};
    for (unsigned n = 0;; ++n) {
        Sleep(static_cast<DWORD>(seconds) * 1000);
        // The next id is MAX(id)+1 read from main.db itself, so ids stay unique after restarts; an
        // unreadable file skips this round.
        const std::wstring next = Value(mainDb, L"SELECT COALESCE(MAX(id), 0) + 1 FROM Messages");
        if (next.empty()) continue;
        const std::int64_t id = std::stoll(next);
        testsupport::MainDb::Open(mainDb.wstring())
            .AddMessage({.id = id, .convoId = 1, .author = n % 2 ? kOwner : "bob",
                         .timestamp = static_cast<std::int64_t>(std::time(nullptr)),
                         .bodyXml = std::string(lines[n % 4])});
        std::printf("messenger wrote message %lld\n", static_cast<long long>(id));
        std::fflush(stdout);
        std::wstring body;
        // Polls up to 150 times at 100 ms, about 15 seconds, until the history row with this
        // skype_id has a body.
        for (int attempt = 0; attempt < 150 && body.empty(); ++attempt) {
            Sleep(100);
            body = Value(history, L"SELECT body FROM Messages WHERE skype_id = " + std::to_wstring(id));
        }
        if (body.empty())
            std::printf("  not in tovralin.db yet\n");
        else
            std::printf("  in tovralin.db: %ls\n", BodyXmlToText(body).c_str());
        std::fflush(stdout);
    }
}

int CloseHost() {
    HWND tray = FindWindowW(wm::TRAY_WINDOW_CLASS, wm::TRAY_WINDOW_TITLE);
    if (!tray) {
        std::printf("no running host found\n");
        return 1;
    }
    // PostMessageW only queues WM_CLOSE, and its result is not checked, so 0 is returned without
    // waiting for the host to end.
    PostMessageW(tray, WM_CLOSE, 0, 0);
    std::printf("asked the host to close\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    try {
        if (command == L"write") return Write();
        // _wtoi gives 0 for text that is no number, and std::max raises that to 1; without an
        // argument the interval is 5 seconds.
        if (command == L"feed") return Feed(argc > 2 ? std::max(1, _wtoi(argv[2])) : 5);
        if (command == L"close-host") return CloseHost();
    } catch (const std::exception& error) {
        std::printf("demo-messenger: %s\n", error.what());
        return 1;
    }
    // Reached for an empty or unknown command, which exits with 2.
    std::fprintf(stderr, "usage: demo-messenger write | feed [seconds] | close-host\n");
    return 2;
}

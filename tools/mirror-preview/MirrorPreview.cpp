// Runs the history mirror end to end on a made-up messenger account: the
// history database is created through the store (splash window included),
// Relvabind.dll is loaded by its full path and followed without
// registration, and each message a "messenger" writes to main.db arrives as
// NewMessages and is read back from the history as plain text.
#include <windows.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "BodyXmlToText.h"
#include "ComPtr.h"
#include "DispEventSink.h"
#include "EventDispids.h"
#include "IniFile.h"
#include "MainDb.h"
#include "Nardwell.h"
#include "QueryRunner.h"
#include "RelvabindLib.h"
#include "RowCallbacks.h"
#include "SettingsKeys.h"
#include "SqlText.h"
#include "StorePaths.h"

namespace {

// Receives the account's NewMessages on the server's watcher thread and
// hands the range to the main thread through an event.
class MessageListener {
public:
    // The event is auto-reset: each successful Wait consumes one signal. Several NewMessages
    // before a Wait collapse into one wakeup that carries the last range.
    MessageListener() : m_arrived(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~MessageListener() { CloseHandle(m_arrived); }

    // Runs on the server's watcher thread and stores the range before SetEvent, so the main thread
    // reads it only after the signal.
    void NewMessages(long previous, long newest) {
        m_previous = previous;
        m_newest = newest;
        SetEvent(m_arrived);
    }
    // A timeout returns false and leaves previous and newest unchanged.
    bool Wait(DWORD milliseconds, long& previous, long& newest) {
        if (WaitForSingleObject(m_arrived, milliseconds) != WAIT_OBJECT_0) return false;
        previous = m_previous;
        newest = m_newest;
        return true;
    }

private:
    HANDLE m_arrived;
    volatile long m_previous = 0;
    volatile long m_newest = 0;
};

const winlib::SinkMapEntry<MessageListener> kListenerMap[] = {
    winlib::SinkEntry<&MessageListener::NewMessages>(skype_events::NewMessages),
};
using ListenerSink = winlib::DispEventSink<MessageListener, &DIID__ISkypeEvents>;

// An empty folder stays empty rather than becoming a bare separator.
std::wstring WithSeparator(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

std::wstring MakeFolder(const std::wstring& path) {
    std::filesystem::create_directories(std::filesystem::path(path));
    return WithSeparator(path);
}

// The messenger's side: an account with a dialog and a few recent messages.
void WriteMessengerAccount(const std::wstring& mainDb, std::int64_t now) {
    auto db = testsupport::MainDb::Create(mainDb, testsupport::MainDbSchema::V70, true);
    db.AddAccount({.id = 1, .skypename = "demo.user", .displayname = "Demo User", .status = 7});
    db.AddContact({.id = 1, .skypename = "demo.user", .displayname = "Demo User"});
    db.AddContact({.id = 2, .skypename = "bob", .displayname = "Bob"});
    db.AddConversation({.id = 1, .identity = "bob", .type = 1, .displayname = "Bob"});
    for (const char* who : {"demo.user", "bob"}) db.AddParticipant({.convoId = 1, .identity = std::string(who)});
    const char* bodies[] = {
        "Hi, I&apos;m here",
        "<b raw_pre=\"*\" raw_post=\"*\">bold</b> and <a href=\"https://example.org/x\">https://example.org/x</a>",
        "<files alt=\"\"><file size=\"2336020\" index=\"0\">test.zip</file></files>",
    };
    std::int64_t id = 1;
    for (const char* body : bodies) {
        db.AddMessage({.id = id, .convoId = 1, .author = id % 2 ? "bob" : "demo.user",
                       .timestamp = now - 3600 * (4 - id), .bodyXml = std::string(body)});
        ++id;
    }
}

// The plug-in's settings: the settings folder and the database folder.
void WriteSettings(const std::wstring& accountFolder, const std::wstring& dataFolder) {
    IniFile bootstrap(IniFile::PluginSettings, MakeFolder(accountFolder + L"Kelvarin"));
    bootstrap.WriteString(settings::HistoryApplication::Section, settings::HistoryApplication::SettingsPath,
                          dataFolder);
    IniFile application(IniFile::ApplicationSettings, L"");
    application.WriteString(settings::DB::Section, settings::DB::Path, dataFolder);
}

std::wstring MessageText(long messengerId) {
    std::wstring body;
    // With no row, body stays empty and the text shown is empty.
    RunQuery(L"select body from Messages where skype_id = " + FormatDecimal(messengerId), RowToText, &body);
    return BodyXmlToText(body);
}

int Run(const std::wstring& binFolder, const std::wstring& workFolder) {
    // Each run starts from a fresh account.
    std::filesystem::remove_all(std::filesystem::path(workFolder + L"AppData"));
    const std::wstring appData = MakeFolder(workFolder + L"AppData");
    const std::wstring accountFolder = MakeFolder(appData + L"Skype\\demo.user");
    const std::wstring dataFolder = MakeFolder(accountFolder + L"KelvarinData");
    SetEnvironmentVariableW(L"APPDATA", appData.substr(0, appData.size() - 1).c_str());

    const std::int64_t now = std::time(nullptr);
    WriteMessengerAccount(accountFolder + L"main.db", now);
    WriteSettings(accountFolder, dataFolder);

    CheckSqliteLibrary(binFolder);
    SetDbPath(dataFolder + L"tovralin.db");
    LoadNardwell(nullptr);
    // The history store closes on every way out, errors included.
    struct StoreOpen {
        ~StoreOpen() { UnLoadNardwell(); }
    } storeOpen;
    std::wprintf(L"history database: %ls\n", GetDbPath().c_str());

    // LOAD_WITH_ALTERED_SEARCH_PATH makes Windows resolve the DLL's dependencies starting from its
    // own folder rather than the program's.
    HMODULE server = LoadLibraryExW((binFolder + L"Relvabind.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!server) {
        std::wprintf(L"cannot load %lsRelvabind.dll\n", binFolder.c_str());
        return 1;
    }
    using GetObjectWithoutReg = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    // A missing export leaves getObject null, which the check below treats like a failed call.
    auto getObject = reinterpret_cast<GetObjectWithoutReg>(
        reinterpret_cast<void*>(GetProcAddress(server, "DllGetClassObjectWithoutReg")));
    int failures = 0;
    {
        winlib::ComPtr<IPellimor> root;
        winlib::ComPtr<ISkype> account;
        if (!getObject || FAILED(getObject(CLSID_Pellimor, __uuidof(IPellimor), reinterpret_cast<void**>(root.Out()))) ||
            FAILED(root->get_FirstOnlineSkype(account.Out())) || !account) {
            std::wprintf(L"the server found no online account\n");
            return 1;
        }
        MessageListener listener;
        auto sink = winlib::MakeObject<ListenerSink>(listener, kListenerMap);
        sink->Advise(account.Get());
        account->StartSincMessage();

        int copied = 0;
        RunQuery(L"select count(*) from Messages", RowToInt, &copied);
        std::wprintf(L"first synchronisation copied %d messages\n", copied);

        const char* incoming[] = {"Are you there?", "<ss type=\"smile\">:)</ss> see you &amp; bye"};
        // Ids continue after the three seeded messages, and timestamps now+4 and now+5 are later
        // than every seeded one.
        std::int64_t id = 4;
        for (const char* body : incoming) {
            testsupport::MainDb::Open(accountFolder + L"main.db")
                .AddMessage({.id = id, .convoId = 1, .author = "bob", .timestamp = now + id, .bodyXml = std::string(body)});
            long previous = 0, newest = 0;
            // Each message gets 15 seconds; a miss counts as a failure without stopping the run.
            if (listener.Wait(15000, previous, newest)) {
                std::wprintf(L"NewMessages(%ld, %ld): %ls\n", previous, newest, MessageText(newest).c_str());
            } else {
                std::wprintf(L"no NewMessages for message %lld\n", static_cast<long long>(id));
                ++failures;
            }
            ++id;
        }
        // Unadvise runs while listener is still in scope, so no NewMessages callback can reach it
        // after it is gone.
        sink->Unadvise(account.Get());
        account->StopDbWatcher();
    }
    std::wprintf(failures ? L"the mirror missed messages\n" : L"the mirror delivered every message\n");
    return failures ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fwprintf(stderr, L"usage: mirror-preview <folder of the deliverables> <work folder>\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Stays 1 when Run throws, so an exception gives a failing exit code after COM is
    // uninitialized.
    int result = 1;
    try {
        result = Run(WithSeparator(argv[1]), WithSeparator(argv[2]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mirror-preview: %s\n", error.what());
    }
    CoUninitialize();
    return result;
}

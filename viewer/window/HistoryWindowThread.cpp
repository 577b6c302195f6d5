#include "HistoryWindowThread.h"

#include <objbase.h>

#include <exception>
#include <memory>
#include <mutex>

#include "HistoryCache.h"
#include "HistoryWindow.h"
#include "HistoryWindowTesting.h"
#include "IniFile.h"
#include "MessageLoop.h"
#include "MonthNames.h"
#include "SkypeInfo.h"
#include "StartRules.h"
#include "StorePaths.h"
#include "Trace.h"
#include "WindowInbox.h"

namespace history_window {
namespace {

// The inbox's wake-up, private to the history window.
constexpr UINT kInboxWake = WM_APP + 0x140;

struct ThreadState {
    std::mutex lock;
    bool running = false;  // a window is starting or open
    CHistoryWindow::SettingsOpener settings;
};

ThreadState& State() {
    static ThreadState state;
    return state;
}

// Other threads' calls wait here for the window's thread; closed while no
// window is starting or open, so calls then are dropped.
WindowInbox& Inbox() {
    static WindowInbox inbox(kInboxWake);
    static const bool closed = (inbox.Close(), true);
    (void)closed;
    return inbox;
}

// The open window; read and written on the window's thread only (the
// inbox's tasks run there).
CHistoryWindow* g_window = nullptr;
// The message cache of the window's thread, from its start until its inbox
// has closed for the last time; the window's thread only.
HistoryCache* g_cache = nullptr;

// False when no window is starting or open (the work was dropped).
// `ifDropped` runs on the window's thread when the window goes before the
// work ran.
bool Post(std::function<void(CHistoryWindow&)> work, std::function<void()> ifDropped = nullptr) {
    return Inbox().Post(
        [work = std::move(work)] {
            if (g_window) work(*g_window);
        },
        std::move(ifDropped));
}

// The thread's COM apartment (the shell's folder browser needs one);
// undone only when it was entered.
class ApartmentThreaded {
public:
    ApartmentThreaded() : m_entered(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ApartmentThreaded() {
        if (m_entered) CoUninitialize();
    }
    ApartmentThreaded(const ApartmentThreaded&) = delete;
    ApartmentThreaded& operator=(const ApartmentThreaded&) = delete;

private:
    bool m_entered;
};

void TraceError(const char* where) {
    const DWORD code = GetLastError();
    PluginTrace("Error in %s", where);
    PluginTrace("Error code %ld", static_cast<long>(code));
    wchar_t* text = nullptr;
    if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 1024, reinterpret_cast<wchar_t*>(&text), 0, nullptr)) {
        PluginTraceW(L"%ls", text);
        LocalFree(text);
    }
}

std::unique_ptr<IIniFile> OpenSettings(const CHistoryWindow::SettingsOpener& settings) {
    if (settings) return settings();
    return std::make_unique<IniFile>(IniFile::ApplicationSettings, L"");
}

void RunWindow(const HistoryWindowStart& start, const CHistoryWindow::SettingsOpener& settings) {
    if (GetMonthName(0).empty()) InitMonthNames();
    CheckFirstTimeRun(*OpenSettings(settings), HostProgramTime(), true);
    CheckSqliteLibrary(start.sqliteFolder);
    if (GetDbPath() != start.dbPath) SetDbPath(start.dbPath);

    winui::MessageLoop loop;
    CHistoryWindow window(start, nullptr, settings);
    g_window = &window;
    struct Clear {
        ~Clear() { g_window = nullptr; }
    } clear;

    std::vector<std::wstring> identities = start.identities;
    const bool wholeList = identities.empty();
    if (wholeList && start.names) identities = start.names->GetConversationIdentities();
    PluginTrace("Function: %s Line: %d", "ShowHistory", __LINE__);
    for (const std::wstring& identity : UsersToShow(identities, start.ownIdentity)) window.AddUser(identity);
    window.SetCache(start.cache);
    window.SetInbox(&Inbox());
    window.SetQuitOnDestroy(true);
    // From here on other threads' calls are dropped.
    window.SetOnDestroy([] { Inbox().Close(); });

    PluginTrace("CreateEx window");
    if (!window.CreateHistoryWindow()) return;
    window.InitHistoryWindow();
    window.SelectUsers(identities, wholeList);
    window.Activate();
    ShowWindow(window.Handle(), SW_SHOW);
    UpdateWindow(window.Handle());
    PluginTrace("Show window");
    // Calls that waited for the window (a close request too) run now.
    Inbox().Open(window.Handle());
    loop.Run();
}

DWORD WINAPI ShowHistory(void* parameter) {
    std::unique_ptr<HistoryWindowStart> start(static_cast<HistoryWindowStart*>(parameter));
    {
        CHistoryWindow::SettingsOpener settings;
        {
            std::lock_guard<std::mutex> guard(State().lock);
            settings = State().settings;
        }
        ApartmentThreaded apartment;
        g_cache = start->cache;
        try {
            RunWindow(*start, settings);
        } catch (const std::exception& error) {
            PluginTrace("%s", error.what());
        } catch (...) {
            TraceError("ShowHistory");
        }
        Inbox().Close();
        g_cache = nullptr;
    }
    std::lock_guard<std::mutex> guard(State().lock);
    State().running = false;
    return 0;
}

}  // namespace

HANDLE Start(const HistoryWindowStart& start) {
    {
        std::lock_guard<std::mutex> guard(State().lock);
        if (State().running) {
            Post([](CHistoryWindow& window) { window.Activate(); });
            return nullptr;
        }
        State().running = true;
        Inbox().Expect();
    }
    auto copy = std::make_unique<HistoryWindowStart>(start);
    HANDLE thread = CreateThread(nullptr, 0, ShowHistory, copy.get(), 0, nullptr);
    if (!thread) {
        Inbox().Close();
        std::lock_guard<std::mutex> guard(State().lock);
        State().running = false;
        return nullptr;
    }
    copy.release();  // the thread owns it now
    return thread;
}

bool IsOpen() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().running;
}

void AddUser(const std::wstring& identity) {
    Post([identity](CHistoryWindow& window) { window.AddUser(identity); });
}

void SetCache(HistoryCache* cache) {
    Post([cache](CHistoryWindow& window) {
        window.SetCache(cache);
        g_cache = cache;
    });
}

void Activate() {
    Post([](CHistoryWindow& window) { window.Activate(); });
}

void SelectUsers(const std::vector<std::wstring>& identities) {
    Post([identities](CHistoryWindow& window) { window.SelectUsers(identities, false); });
}

void ReloadUsers() {
    Post([](CHistoryWindow& window) { window.ReloadUsers(); });
}

bool AddMessages(const std::vector<MessageRecord>& records) {
    // Taken, the messages are the window's to hand to the cache; dropped
    // because the window closed first, the cache has to learn that it
    // lacks them.
    std::vector<int> conversations;
    for (const MessageRecord& record : records) conversations.push_back(record.conversationId);
    return Post([records](CHistoryWindow& window) { window.AddMessages(records); },
                [conversations] {
                    if (g_cache) g_cache->MissedMessages(conversations);
                });
}

bool ReloadConversations() {
    // The store may read another file now: a window that closes before the
    // reload runs must not leave the old file's rows for the next one.
    return Post([](CHistoryWindow& window) { window.ReloadConversations(); },
                [] {
                    if (g_cache) g_cache->MissedReload();
                });
}

void RequestClose() {
    Post([](CHistoryWindow& window) { PostMessageW(window.Handle(), WM_CLOSE, 0, 0); });
}

namespace testing {

void SetSettingsOpener(std::function<std::unique_ptr<IIniFile>()> opener) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().settings = std::move(opener);
}

bool RunOnWindow(std::function<void(CHistoryWindow&)> work) { return Post(std::move(work)); }

}  // namespace testing
}  // namespace history_window

// The host's memory on a large account at a plain start: Ostravey.exe
// started on a made-up account whose main.db holds the generated 1,000,000
// messages and whose history was mirrored before (both kept in the cache
// folder; the first run mirrors in a start of its own, which takes a while,
// and then starts the host again). Measured once the plug-in has opened the
// history store: private bytes and working set of the process.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "ChildProcess.h"
#include "HistoryDb.h"
#include "TempDir.h"
#include "WindowMessages.h"

namespace {

namespace fs = std::filesystem;

constexpr DWORD kMirrorLimitMs = 30 * 60 * 1000;  // the first run mirrors everything
constexpr DWORD kStartLimitMs = 30 * 60 * 1000;   // the measured start, on its own clock

std::wstring BinFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    // bench-bin is beside bin in the build folder.
    fs::path bin = fs::path(path).parent_path().parent_path() / L"bin";
    return bin.wstring() + L"\\";
}

long long HistoryMessages(const std::wstring& history) {
    try {
        return std::stoll(testsupport::QueryHistoryValue(history, L"SELECT count(*) FROM Messages"));
    } catch (const std::exception&) {
        return -1;  // busy or not made yet
    }
}

// The first run lets the host mirror the whole account: until the history's
// message count has stood still for a while. False when the time ran out
// while the count was still moving (or never there).
bool WaitForTheMirror(const std::wstring& history, ULONGLONG end) {
    long long last = -1;
    int still = 0;
    while (GetTickCount64() < end && still < 5) {
        Sleep(3000);
        const long long now = HistoryMessages(history);
        still = now > 0 && now == last ? still + 1 : 0;
        last = now;
    }
    std::fprintf(stderr, "bench host: the history holds %lld messages\n", last);
    return still >= 5;
}

bool StoreOpened(const std::wstring& log) {
    return testsupport::ReadFileBytes(log).find("Quennel::StoreOpened") != std::string::npos;
}

// A started host, ended through its tray window when it goes (the holder
// ends it by force otherwise), so the next start is a start of its own and
// not an open request to this one.
class Host {
public:
    Host() : m_process(BinFolder() + L"Ostravey.exe", L"") {
        if (!m_process.Started()) throw std::runtime_error("cannot start Ostravey.exe");
    }
    ~Host() {
        if (HWND tray = FindWindowW(wm::TRAY_WINDOW_CLASS, wm::TRAY_WINDOW_TITLE)) PostMessageW(tray, WM_CLOSE, 0, 0);
        m_process.WaitForExit(60000);
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    HANDLE Handle() const { return m_process.Handle(); }
    // Waits until the plug-in has opened the history store; false when the
    // host ended or the time ran out first.
    bool WaitForTheStore(const std::wstring& log, ULONGLONG end) {
        while (!StoreOpened(log) && GetTickCount64() < end && !m_process.WaitForExit(200)) {
        }
        return StoreOpened(log);
    }

private:
    hosttest::ChildProcess m_process;
};

int Run(const bench::Context& context) {
    maindbgen::GeneratorOptions options;
    options.messages = context.Number(L"--messages", 1000000);
    options.conversations = context.Number(L"--conversations", 2000);
    const std::wstring generated = bench::CachedMainDb(context, options);

    // A lasting account in the cache, so its mirrored history is kept.
    const fs::path appData = fs::path(context.CacheDir()) / (L"host-" + std::to_wstring(options.messages)) / L"AppData";
    const fs::path account = appData / L"Skype" / L"bench.user";
    const fs::path settings = account / L"Kelvarin";
    fs::create_directories(settings);
    if (!fs::exists(account / L"main.db") &&
        !CopyFileW(generated.c_str(), (account / L"main.db").c_str(), TRUE))
        throw std::runtime_error("cannot copy main.db");
    WritePrivateProfileStringW(L"Logging", L"LoggingInfo", L"1", (settings / L"HistoryApplicationSettings.ini").c_str());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, (settings / L"HistoryApplicationSettings.ini").c_str());
    const std::wstring log = (settings / L"plugin.log").wstring();
    SetEnvironmentVariableW(L"APPDATA", appData.c_str());

    const std::wstring history = (settings / L"tovralin.db").wstring();
    const std::wstring mirrored = (settings / L"mirrored").wstring();
    if (!testsupport::FileExists(mirrored)) {
        // Mirroring grows the process far past a plain start: measured in
        // a start of its own after this one has gone.
        const ULONGLONG mirrorEnd = GetTickCount64() + kMirrorLimitMs;
        DeleteFileW(log.c_str());
        Host mirroring;
        if (!mirroring.WaitForTheStore(log, mirrorEnd))
            throw std::runtime_error("the plug-in never opened the history store in the start that mirrors");
        if (!WaitForTheMirror(history, mirrorEnd))
            throw std::runtime_error("the history's message count did not stand still within the time limit: "
                                     "the account is not fully mirrored");
        testsupport::WriteFileBytes(mirrored, "");
    }

    DeleteFileW(log.c_str());
    Host host;
    if (!host.WaitForTheStore(log, GetTickCount64() + kStartLimitMs)) {
        std::fprintf(stderr, "bench host: the plug-in never opened the history store\n");
        return 1;
    }
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(host.Handle(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
        std::fprintf(stderr, "bench host: no memory figures (error %lu)\n", GetLastError());
        return 1;
    }
    // Wine leaves PrivateUsage at 0; the commit charge is the same figure on Windows.
    const SIZE_T privateBytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
    bench::PrintValue("host_private", privateBytes / 1048576.0, "MB");
    bench::PrintValue("host_working_set", counters.WorkingSetSize / 1048576.0, "MB");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        return Run(bench::Context::FromArgs(argc, argv));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench host: %s\n", error.what());
        return 1;
    }
}

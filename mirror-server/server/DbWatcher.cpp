#include "DbWatcher.h"

#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <exception>
#include <vector>

#include "CDBCache2.h"
#include "DebugTrace.h"
#include "HistoryDatabasePath.h"
#include "HistoryRefillSignal.h"
#include "HistorySalvageHold.h"
#include "OnScopeExit.h"
#include "Seams.h"
#include "Utf8Text.h"

namespace {

constexpr DWORD kNotifyFilter = FILE_NOTIFY_CHANGE_LAST_WRITE;
constexpr wchar_t kMainDb[] = L"main.db";
constexpr size_t kMainDbLength = 7;

std::wstring FolderOf(const std::wstring& mainDbPath) {
    return mainDbPath.size() >= 8 ? mainDbPath.substr(0, mainDbPath.size() - 8) : std::wstring();
}

std::mutex g_readHandlerLock;
DirectoryReadHandler g_readHandler;

DirectoryRead Reported(const DirectoryRead& real) {
    DirectoryReadHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_readHandlerLock);
        handler = g_readHandler;
    }
    return handler ? handler(real) : real;
}

}  // namespace

bool RecordsNameMainDb(const void* records, DWORD bytes) {
    const auto* base = static_cast<const BYTE*>(records);
    DWORD offset = 0;
    while (offset + offsetof(FILE_NOTIFY_INFORMATION, FileName) <= bytes) {
        const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(base + offset);
        const DWORD nameBytes = record->FileNameLength;
        if (offset + offsetof(FILE_NOTIFY_INFORMATION, FileName) + nameBytes > bytes) return false;
        if (nameBytes == kMainDbLength * sizeof(wchar_t) &&
            std::memcmp(record->FileName, kMainDb, nameBytes) == 0)
            return true;
        if (record->NextEntryOffset == 0) return false;
        offset += record->NextEntryOffset;
    }
    return false;
}

ReadOutcome ClassifyRead(bool completed, DWORD error, const void* records, DWORD bytes) {
    if (completed) {
        // 0 bytes: the records did not fit; main.db may be among them.
        return bytes == 0 || RecordsNameMainDb(records, bytes) ? ReadOutcome::MainDbChanged : ReadOutcome::OtherChange;
    }
    // An overflowed read lost its records: main.db may have changed.
    return error == ERROR_NOTIFY_ENUM_DIR ? ReadOutcome::MainDbChanged : ReadOutcome::Failed;
}

void SetDirectoryReadHandler(DirectoryReadHandler handler) {
    std::lock_guard<std::mutex> guard(g_readHandlerLock);
    g_readHandler = std::move(handler);
}

DbWatcher::DbWatcher(std::wstring mainDbPath, std::shared_ptr<CDBCache2> cache, UniqueHandle stopEvent,
                     UniqueHandle stopSyncEvent)
    : m_mainDbPath(std::move(mainDbPath)),
      m_folder(FolderOf(m_mainDbPath)),
      m_cache(std::move(cache)),
      m_stopEvent(std::move(stopEvent)),
      m_stopSyncEvent(std::move(stopSyncEvent)),
      m_watching(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    m_directory = OpenFolder();
    FollowRefillRequests();
}

void DbWatcher::FollowRefillRequests() {
    if (m_refill) return;
    const std::string history = HistoryDatabasePath(EncodeUtf8(m_mainDbPath));
    if (!history.empty()) m_refill = history_refill_signal::Open(DecodeUtf8(history));
}

UniqueHandle DbWatcher::OpenFolder() const {
    return UniqueHandle(CreateFileW(m_folder.c_str(), FILE_LIST_DIRECTORY,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
}

DbWatcher::~DbWatcher() = default;

DWORD NextBusyRetryPause(DWORD previousMs) {
    if (previousMs == 0) return DbWatcher::kFirstBusyRetryPauseMs;
    return std::min(previousMs * 2, DbWatcher::kLongestBusyRetryPauseMs);
}

DbWatcher::Wake DbWatcher::WaitFor(HANDLE handle, DWORD timeoutMs, HANDLE refill) const {
    const HANDLE handles[] = {handle, m_stopEvent.Get(), refill};
    for (;;) {
        const DWORD result = WaitForMultipleObjects(refill ? 3 : 2, handles, FALSE, timeoutMs);
        if (result == WAIT_OBJECT_0) return Wake::Change;
        if (result == WAIT_OBJECT_0 + 1) return Wake::Stop;
        if (result == WAIT_OBJECT_0 + 2) return Wake::Refill;
        if (result == WAIT_TIMEOUT) return Wake::TimedOut;
        if (result == WAIT_FAILED) return Wake::Failed;
    }
}

bool DbWatcher::Synchronise() {
    m_busy.store(true);
    DebugTrace("CHANGE MAIN.DB in %s\n", EncodeUtf8(m_mainDbPath).c_str());
    DebugTrace("BEFORE SINC\n");
    const bool done = m_cache->SincData();
    DebugTrace("AFTER SINC\n");
    m_busy.store(false);
    FollowRefillRequests();  // the plug-in may have named its database folder since
    return done;
}

DbWatcher::Synchronised DbWatcher::SynchroniseUnlessStopped() {
    if (WaitForSingleObject(m_stopSyncEvent.Get(), 0) == WAIT_TIMEOUT) DebugTrace("SINC WAITS FOR THE PAUSE TO END\n");
    for (;;) {
        if (WaitFor(m_stopSyncEvent.Get()) != Wake::Change) return Synchronised::Stopped;
        // A salvage taking a damaged history's rows over into the fresh one
        // is waited for as well; the pause may have begun again meanwhile.
        const UniqueHandle salvage = history_salvage_hold::Open();
        if (!salvage || WaitForSingleObject(salvage.Get(), 0) != WAIT_TIMEOUT) break;
        DebugTrace("SINC WAITS FOR THE SALVAGE OF A DAMAGED HISTORY\n");
        if (WaitFor(salvage.Get()) != Wake::Change) return Synchronised::Stopped;
    }
    return Synchronise() ? Synchronised::Done : Synchronised::TryAgain;
}

bool DbWatcher::Schedule(Synchronised outcome) {
    if (outcome == Synchronised::Stopped) return false;
    m_busyRetryPauseMs = outcome == Synchronised::TryAgain ? NextBusyRetryPause(m_busyRetryPauseMs) : 0;
    m_busyRetryAt = GetTickCount64() + m_busyRetryPauseMs;
    if (m_busyRetryPauseMs != 0) {
        seams::WriteDebugOutput(L"SINC AGAIN IN " + std::to_wstring(m_busyRetryPauseMs) + L" ms: " + m_mainDbPath +
                                L"\n");
    }
    return true;
}

DWORD DbWatcher::WaitLimit() const {
    if (m_busyRetryPauseMs == 0) return INFINITE;
    const ULONGLONG now = GetTickCount64();
    return now >= m_busyRetryAt ? 0 : static_cast<DWORD>(m_busyRetryAt - now);
}

bool DbWatcher::Recover(const std::function<bool()>& arm) {
    DWORD pause = kFirstRecoveryPauseMs;
    for (;;) {
        if (WaitForSingleObject(m_stopEvent.Get(), pause) != WAIT_TIMEOUT) return false;
        m_directory = OpenFolder();
        if (m_directory && arm()) break;
        DebugTrace("FILE WATCHER cannot watch %s yet: error %lu\n", EncodeUtf8(m_folder).c_str(), GetLastError());
        pause = std::min(pause * 2, kLongestRecoveryPauseMs);
    }
    return true;
}

void DbWatcher::Run() {
    // Whoever started the watcher waits for this on every way out too.
    const OnScopeExit watchingOnExit([event = m_watching.Get()] {
        if (event) SetEvent(event);
    });
    DebugTrace("Start run for %s\n", EncodeUtf8(m_mainDbPath).c_str());
    UniqueHandle readDone(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!readDone || !m_stopEvent) {
        DebugTrace("FILE WATCHER cannot start: error %lu\n", GetLastError());
        return;
    }
    // DWORD elements keep the records aligned as the system writes them.
    std::vector<DWORD> buffer(kBufferBytes / sizeof(DWORD));
    OVERLAPPED overlapped{};
    overlapped.hEvent = readDone.Get();
    // One read stays armed all the time, so a write made while the thread
    // synchronises is reported by the next completion. `pending` is true
    // from a started read until its completion was seen: the system writes
    // into the buffer until then, so no way out may leave it pending.
    bool pending = false;
    auto arm = [&] {
        ResetEvent(readDone.Get());
        pending = ReadDirectoryChangesW(m_directory.Get(), buffer.data(), kBufferBytes, FALSE, kNotifyFilter,
                                       nullptr, &overlapped, nullptr) != FALSE;
        return pending;
    };
    bool running = m_directory && arm();
    if (running) seams::WriteDebugOutput(L"WATCHING " + m_folder + L"\n");
    // From here a write is reported, or taken by the recovery's
    // synchronisation: the starter may go on.
    if (m_watching) SetEvent(m_watching.Get());
    // Whatever changed while nobody watched is taken once watching again.
    if (!running) running = Recover(arm) && Schedule(SynchroniseUnlessStopped());
    while (running) {
        const Wake wake = WaitFor(readDone.Get(), WaitLimit(), m_refill.Get());
        if (wake == Wake::TimedOut || wake == Wake::Refill) {
            // No change since a synchronisation left work for another try,
            // or a fresh history waits for its copy.
            if (wake == Wake::Refill) {
                DebugTrace("SINC FOR A FRESH HISTORY in %s\n", EncodeUtf8(m_mainDbPath).c_str());
                m_cache->RequestRefill();
            }
            running = Schedule(SynchroniseUnlessStopped());
            continue;
        }
        if (wake != Wake::Change) break;
        pending = false;
        DirectoryRead read;
        read.completed = GetOverlappedResult(m_directory.Get(), &overlapped, &read.bytes, FALSE) != FALSE;
        read.error = read.completed ? 0 : GetLastError();
        read = Reported(read);
        const ReadOutcome outcome = ClassifyRead(read.completed, read.error, buffer.data(), read.bytes);
        const bool rearmed = outcome != ReadOutcome::Failed && arm();
        if (!rearmed) {
            const DWORD error = outcome == ReadOutcome::Failed ? read.error : GetLastError();
            DebugTrace("FILE WATCHER read failed in %s: error %lu\n", EncodeUtf8(m_folder).c_str(), error);
            running = Recover(arm) && Schedule(SynchroniseUnlessStopped());
            continue;
        }
        // Another file's change leaves a due try as it was.
        if (outcome == ReadOutcome::MainDbChanged)
            running = Schedule(SynchroniseUnlessStopped());
        else
            DebugTrace("FILE WATCHER: A CHANGE OTHER THAN MAIN.DB in %s\n", EncodeUtf8(m_folder).c_str());
    }
    if (pending) {
        // A stop seen after a read was armed (also while recovering).
        CancelIoEx(m_directory.Get(), &overlapped);
        DWORD ignored = 0;
        GetOverlappedResult(m_directory.Get(), &overlapped, &ignored, TRUE);
    }
    m_directory.Reset();
    seams::WriteDebugOutput(L"EXIT FROM FILE WATCHER " + m_mainDbPath + L"\n");
}

DWORD WINAPI DbWatcherThread(void* param) {
    std::unique_ptr<std::shared_ptr<DbWatcher>> watcher(static_cast<std::shared_ptr<DbWatcher>*>(param));
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    try {
        (*watcher)->Run();
    } catch (const std::exception& error) {
        // Nothing may leave the thread; the watcher ends, saying why.
        DebugTrace("FILE WATCHER FAILED: %s\n", error.what());
    } catch (...) {
        DebugTrace("FILE WATCHER FAILED\n");
    }
    // The last reference may be this one: the cache and handles go here.
    watcher.reset();
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

#include "SalvageThread.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "StoreSeams.h"
#include "Trace.h"
#include "UniqueHandle.h"

namespace {

std::atomic<bool> g_stopAsked{false};

bool StopAsked() { return g_stopAsked.load(); }

// One salvage at a time: a second one waits for the first.
std::mutex& SalvageTurn() {
    static std::mutex turn;
    return turn;
}

struct Work {
    std::function<void()> announce;
    SalvageWork salvage;
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
};

void RunBoth(Work& work) {
    // Nothing may leave the thread.
    try {
        // Once the store shuts down, a box would keep its shutdown waiting.
        if (work.announce && !StopAsked()) work.announce();
        std::lock_guard<std::mutex> turn(SalvageTurn());
        if (work.salvage) work.salvage(&StopAsked);
    } catch (...) {
        PluginTraceRaw("A salvage of a damaged history failed");
    }
}

DWORD WINAPI SalvageThreadProc(void* param) {
    const std::unique_ptr<Work> work(static_cast<Work*>(param));
    RunBoth(*work);
    // What the work holds goes before the thread counts as ended.
    work->announce = nullptr;
    work->salvage = nullptr;
    work->ended->store(true);
    return 0;
}

struct Running {
    UniqueHandle thread;
    std::shared_ptr<std::atomic<bool>> ended;
};

// The threads started and not yet waited for. One still running when the
// library's static objects go (no shutdown came first) cannot be waited for
// there, under the loader's lock: its handle is let go, and the log says so.
class SalvageThreads {
public:
    ~SalvageThreads() {
        for (const Running& running : m_running)
            if (!running.ended->load()) PluginTraceRaw("A salvage thread was still running when the store went");
    }

    void Add(Running running) {
        std::lock_guard<std::mutex> guard(m_lock);
        // Threads whose work has ended are let go (their last step is their return).
        std::vector<Running> still;
        for (Running& one : m_running)
            if (!one.ended->load()) still.push_back(std::move(one));
        m_running = std::move(still);
        m_running.push_back(std::move(running));
    }

    std::vector<Running> TakeAll() {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::exchange(m_running, {});
    }

private:
    std::mutex m_lock;
    std::vector<Running> m_running;
};

SalvageThreads& Threads() {
    static SalvageThreads threads;
    return threads;
}

}  // namespace

void StartSalvageThread(std::function<void()> announce, SalvageWork salvage) {
    auto work = std::make_unique<Work>();
    work->announce = std::move(announce);
    work->salvage = std::move(salvage);
    const std::shared_ptr<std::atomic<bool>> ended = work->ended;
    HANDLE thread = CreateThread(nullptr, 0, &SalvageThreadProc, work.get(), 0, nullptr);
    if (!thread) {
        PluginTraceW(L"No thread for the salvage of a damaged history (error %lu): it runs on the thread that met "
                     L"the damage",
                     GetLastError());
        RunBoth(*work);
        return;
    }
    (void)work.release();  // the thread owns it now
    Threads().Add({UniqueHandle(thread), ended});
}

void WaitForSalvageThreads() {
    for (;;) {
        const std::vector<Running> running = Threads().TakeAll();
        if (running.empty()) return;
        for (const Running& one : running) WaitForSingleObject(one.thread.Get(), INFINITE);
    }
}

void EndSalvageThreads() {
    g_stopAsked = true;
    seams::ObserveSalvageStopAsked();
    // Not long: a salvage's statements end by themselves once a stop is
    // asked (HistorySalvage.cpp).
    WaitForSalvageThreads();
    g_stopAsked = false;
}

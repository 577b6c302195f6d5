#include "SalvageThread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "Trace.h"

namespace {

struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
};

// The threads started and not yet joined. A thread still running when the
// library's static objects go (no shutdown came first) cannot be joined
// there, under the loader's lock: it is let go, and the log says so.
class SalvageThreads {
public:
    ~SalvageThreads() {
        for (Running& running : m_running) {
            if (!running.thread.joinable()) continue;
            PluginTraceRaw("A salvage thread was still running when the store's library was let go");
            running.thread.detach();
        }
    }

    void Add(Running running) {
        std::lock_guard<std::mutex> guard(m_lock);
        JoinEnded();
        m_running.push_back(std::move(running));
    }

    std::vector<Running> TakeAll() {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::move(m_running);
    }

private:
    // Threads whose work has ended are joined at once (their last steps
    // are their return).
    void JoinEnded() {
        std::vector<Running> still;
        for (Running& running : m_running) {
            if (running.ended->load()) {
                running.thread.join();
            } else {
                still.push_back(std::move(running));
            }
        }
        m_running = std::move(still);
    }

    std::mutex m_lock;
    std::vector<Running> m_running;
};

SalvageThreads& Threads() {
    static SalvageThreads threads;
    return threads;
}

// One salvage at a time: a second one waits for the first.
std::mutex& SalvageTurn() {
    static std::mutex turn;
    return turn;
}

std::atomic<bool> g_stopAsked{false};

bool StopAsked() { return g_stopAsked.load(); }

void RunBoth(const std::function<void()>& announce, const SalvageWork& salvage) {
    // Nothing may leave the thread.
    try {
        // Once the store shuts down, a box would keep its shutdown waiting.
        if (announce && !StopAsked()) announce();
        std::lock_guard<std::mutex> turn(SalvageTurn());
        if (salvage) salvage(&StopAsked);
    } catch (...) {
        PluginTraceRaw("A salvage of a damaged history failed");
    }
}

}  // namespace

void StartSalvageThread(std::function<void()> announce, SalvageWork salvage) {
    auto work = std::make_shared<std::pair<std::function<void()>, SalvageWork>>(std::move(announce),
                                                                               std::move(salvage));
    auto ended = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread thread([work, ended] {
            RunBoth(work->first, work->second);
            // What the work holds goes before the thread counts as ended.
            work->first = nullptr;
            work->second = nullptr;
            ended->store(true);
        });
        Threads().Add({std::move(thread), ended});
    } catch (const std::system_error&) {
        PluginTraceRaw("No thread for the salvage of a damaged history: it runs on the thread that met the damage");
        RunBoth(work->first, work->second);
    }
}

void WaitForSalvageThreads() {
    for (;;) {
        std::vector<Running> running = Threads().TakeAll();
        if (running.empty()) return;
        for (Running& one : running) one.thread.join();
    }
}

void EndSalvageThreads() {
    g_stopAsked = true;
    WaitForSalvageThreads();
    g_stopAsked = false;
}

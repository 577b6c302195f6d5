// The watcher end to end: a writer commits one message at a time into a
// large main.db while an account object follows the account; the time from
// the end of the commit to the NewMessages that reports the message.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BStr.h"
#include "BenchSupport.h"
#include "EventDispids.h"
#include "EventRecorder.h"
#include "MainDb.h"
#include "Skype.h"
#include "Utf8Text.h"

namespace {

using Clock = std::chrono::steady_clock;

long long Number(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    const long long value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    return value;
}

// The newest message id that a NewMessages reported, and when.
class Arrivals {
public:
    void Record(long newest) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (newest > m_newest) {
            m_newest = newest;
            m_at = Clock::now();
        }
        m_arrived.notify_all();
    }
    // When a NewMessages reaching id arrived; throws after a minute.
    Clock::time_point WaitFor(long id) {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_arrived.wait_for(lock, std::chrono::minutes(1), [&] { return m_newest >= id; }))
            throw std::runtime_error("no NewMessages for a committed message");
        return m_at;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    long m_newest = -1;
    Clock::time_point m_at;
};

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        bench::Context context = bench::Context::FromArgs(argc, argv);
        const long long count = context.Number(L"--messages", 200);
        maindbgen::GeneratorOptions options;
        options.messages = context.Number(L"--size", 100000);
        const std::wstring generated = bench::CachedMainDb(context, options);
        bench::AccountFolder account(context.CacheDir() + L"\\watch");
        account.UseMainDb(generated);
        bench::NewHistoryDb(account.history);

        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        winlib::ObjectPtr<Skype> skype;
        if (FAILED(winlib::CreateObject<Skype>(skype))) throw std::runtime_error("no account object");
        Arrivals arrivals;
        auto recorder = servertest::NewEventRecorder();
        recorder->SetAction([&](const servertest::ReceivedEvent& event) {
            if (event.dispid == skype_events::NewMessages) arrivals.Record(servertest::IntArg(event, 1));
        });
        recorder->Advise(skype->Unknown(), DIID__ISkypeEvents);
        const winlib::BStr name(L"bench.owner"), path(account.mainDb);
        skype->InitializeSkype(name.Get(), path.Get());
        skype->StartSincMessage();  // the first copy, before the clock runs

        std::vector<double> latencies;
        {
            auto writer = testsupport::MainDb::Open(account.mainDb);
            const long long convoId = Number(writer.Handle(), "select id from Conversations order by id desc");
            // An author the messenger knows, as in a real conversation.
            const long long authorId =
                Number(writer.Handle(), "select id from Contacts where skypename is not null order by id desc");
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(writer.Handle(), "select skypename from Contacts where id = ?", -1, &statement, nullptr);
            sqlite3_bind_int64(statement, 1, authorId);
            std::string author = "bench.writer";
            if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
                author = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            sqlite3_finalize(statement);
            long long nextId = Number(writer.Handle(), "select max(id) from Messages") + 1;
            long long timestamp = Number(writer.Handle(), "select max(timestamp) from Messages") + 60;
            std::mt19937 random(7);
            std::uniform_int_distribution<int> gapMs(5, 40);
            for (long long i = 0; i < count; ++i) {
                const long id = static_cast<long>(nextId++);
                writer.AddMessage({.id = id, .convoId = convoId, .author = author, .timestamp = timestamp++,
                                   .bodyXml = std::string("message ") + std::to_string(i)});
                const Clock::time_point committed = Clock::now();
                const Clock::time_point arrived = arrivals.WaitFor(id);
                latencies.push_back(
                    std::max(0.0, std::chrono::duration<double, std::milli>(arrived - committed).count()));
                std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
            }
        }
        skype->StopDbWatcher();
        recorder->Unadvise();
        skype = nullptr;

        const std::string prefix = "commit_to_new_messages_" + std::to_string(options.messages) + "_messages";
        bench::PrintValue(prefix + "_p50", Percentile(latencies, 0.50), "ms");
        bench::PrintValue(prefix + "_p99", Percentile(latencies, 0.99), "ms");
        bench::PrintValue(prefix + "_max", Percentile(latencies, 1.0), "ms");
        const auto slow = std::count_if(latencies.begin(), latencies.end(), [](double ms) { return ms > 250; });
        bench::PrintValue(prefix + "_over_250ms", static_cast<double>(slow), "messages");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_watch: %s\n", error.what());
        return 1;
    }
}

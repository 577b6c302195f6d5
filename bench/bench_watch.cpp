// The watcher end to end: a writer commits into a large main.db while an
// account object follows the account; the time from the end of a commit to
// the NewMessages that reports its messages. Two cases: single messages a
// few milliseconds apart, then bursts of messages every 50 ms for 10 s
// (--bursts, --burst-size, --burst-gap-ms), where no message may be missed.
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

// Runs the query and returns the first column of its first row as an integer, or 0 when there is
// no row; a NULL result also reads as 0, so on an empty Messages table "select max(id)" gives 0
// and the writer starts at id 1. It throws only when the statement cannot be prepared.
long long Number(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    const long long value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    return value;
}

// Every NewMessages: the newest message id it reported, and when.
class Arrivals {
public:
    // Events are appended in arrival order and never removed, so a WaitFor that starts after its
    // NewMessages was recorded still finds it; notify_all wakes every waiting WaitFor.
    void Record(long newest) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.push_back({newest, Clock::now()});
        m_arrived.notify_all();
    }
    // When the first NewMessages reaching id arrived; throws after a minute.
    Clock::time_point WaitFor(long id) {
        std::unique_lock<std::mutex> lock(m_lock);
        Clock::time_point at;
        // The predicate is checked before the first sleep, so an event already recorded returns at
        // once; with events (105, t1) and (120, t2), WaitFor(110) returns t2 and WaitFor(100)
        // returns t1.
        if (!m_arrived.wait_for(lock, std::chrono::minutes(1), [&] { return FirstReaching(id, at); }))
            throw std::runtime_error("no NewMessages for a committed message");
        return at;
    }

private:
    // A linear scan in arrival order, called only with m_lock held by the wait; the first event
    // whose newest id is at least id wins.
    bool FirstReaching(long id, Clock::time_point& at) const {
        for (const auto& [newest, when] : m_events) {
            if (newest >= id) {
                at = when;
                return true;
            }
        }
        return false;
    }

    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<std::pair<long, Clock::time_point>> m_events;
};

// What the writer needs to add messages the messenger would.
struct Writer {
    // Writes into the newest conversation as the newest contact with a skypename, keeping
    // "bench.writer" when there is none; ids continue after the largest message id and timestamps
    // start a minute after the newest one, so a second Writer on the same file carries on after
    // the first one's messages.
    explicit Writer(const std::wstring& mainDb) : db(testsupport::MainDb::Open(mainDb)) {
        convoId = Number(db.Handle(), "select id from Conversations order by id desc");
        // An author the messenger knows, as in a real conversation.
        const long long authorId =
            Number(db.Handle(), "select id from Contacts where skypename is not null order by id desc");
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db.Handle(), "select skypename from Contacts where id = ?", -1, &statement, nullptr);
        sqlite3_bind_int64(statement, 1, authorId);
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            author = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        nextId = Number(db.Handle(), "select max(id) from Messages") + 1;
        timestamp = Number(db.Handle(), "select max(timestamp) from Messages") + 60;
    }
    // Each call takes the next id and a timestamp one second later than the last; with nextId
    // 100001 it adds id 100001 with body "message 100001" and leaves nextId at 100002.
    long Add() {
        const long id = static_cast<long>(nextId++);
        db.AddMessage({.id = id, .convoId = convoId, .author = author, .timestamp = timestamp++,
                       .bodyXml = std::string("message ") + std::to_string(id)});
        return id;
    }

    testsupport::MainDb db;
    long long convoId = 0;
    std::string author = "bench.writer";
    long long nextId = 0;
    long long timestamp = 0;
};

void PrintLatencies(const std::string& prefix, const std::vector<double>& latencies);

// Sorts a copy and takes index floor(fraction × size), clamped to the last element: with 200
// values, 0.50 picks index 100, 0.99 picks index 198, and 1.0 picks 200, clamped to 199, the
// maximum.
double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}

void PrintLatencies(const std::string& prefix, const std::vector<double>& latencies) {
    bench::PrintValue(prefix + "_p50", Percentile(latencies, 0.50), "ms");
    bench::PrintValue(prefix + "_p99", Percentile(latencies, 0.99), "ms");
    bench::PrintValue(prefix + "_max", Percentile(latencies, 1.0), "ms");
    // Counts the messages over 250 ms, not the fraction of them.
    const auto slow = std::count_if(latencies.begin(), latencies.end(), [](double ms) { return ms > 250; });
    bench::PrintValue(prefix + "_over_250ms", static_cast<double>(slow), "messages");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        bench::Context context = bench::Context::FromArgs(argc, argv);
        // The single-message rounds (200 by default) run against a generated main.db of --size
        // messages (100000 by default), taken from the cache directory.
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
        // Only NewMessages is kept, with argument 1 as the newest id it reports; Arrivals does its
        // own locking, so the recorder may call this on any thread.
        recorder->SetAction([&](const servertest::ReceivedEvent& event) {
            if (event.dispid == skype_events::NewMessages) arrivals.Record(servertest::IntArg(event, 1));
        });
        recorder->Advise(skype->Unknown(), DIID__ISkypeEvents);
        const winlib::BStr name(L"bench.owner"), path(account.mainDb);
        skype->InitializeSkype(name.Get(), path.Get());
        skype->StartSincMessage();  // the first copy, before the clock runs

        const std::string size = std::to_string(options.messages) + "_messages";
        std::vector<double> latencies;
        {
            // The writer is scoped so that its connection is closed before the burst phase opens
            // its own.
            Writer writer(account.mainDb);
            std::mt19937 random(7);
            std::uniform_int_distribution<int> gapMs(5, 40);
            for (long long i = 0; i < count; ++i) {
                const long id = writer.Add();
                // The clock is read after the commit returns, so the NewMessages can be stamped
                // before it; max(0.0, …) turns that negative time into 0.
                const Clock::time_point committed = Clock::now();
                const Clock::time_point arrived = arrivals.WaitFor(id);
                latencies.push_back(
                    std::max(0.0, std::chrono::duration<double, std::milli>(arrived - committed).count()));
                // The fixed seed gives the same 5 to 40 ms gaps on every run.
                std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
            }
        }
        PrintLatencies("commit_to_new_messages_" + size, latencies);

        // Bursts: the writer does not wait for the mirror.
        const long long bursts = context.Number(L"--bursts", 200);
        const long long burstSize = context.Number(L"--burst-size", 20);
        // Bursts follow an absolute schedule: next advances by the gap each time, so the time a
        // commit takes does not stretch the period, and a burst longer than the gap leaves
        // sleep_until nothing to wait for.
        const auto burstGap = std::chrono::milliseconds(context.Number(L"--burst-gap-ms", 50));
        std::vector<std::pair<long, Clock::time_point>> commits;  // the burst's last id, when committed
        long firstBurstId = 0, lastBurstId = 0;
        {
            Writer writer(account.mainDb);
            // Read before any Add, so this is the id of the first burst message.
            firstBurstId = static_cast<long>(writer.nextId);
            Clock::time_point next = Clock::now();
            for (long long b = 0; b < bursts; ++b) {
                // One transaction per burst commits all of its messages together; 20 messages with
                // ids k to k+19 are recorded as (k+19, commit time).
                testsupport::MainDb::Transaction transaction(writer.db);
                for (long long n = 0; n < burstSize; ++n) lastBurstId = writer.Add();
                transaction.Commit();
                commits.emplace_back(lastBurstId, Clock::now());
                next += burstGap;
                std::this_thread::sleep_until(next);
            }
        }
        std::vector<double> burstLatencies;
        // Waiting happens only after all bursts are written, which works because Arrivals keeps
        // every event; each latency is repeated burstSize times, so 200 bursts of 20 give 4000
        // per-message entries.
        for (const auto& [last, committed] : commits) {
            const double ms = std::chrono::duration<double, std::milli>(arrivals.WaitFor(last) - committed).count();
            // Every message of the burst arrived with the same NewMessages at the latest.
            burstLatencies.insert(burstLatencies.end(), static_cast<size_t>(burstSize), std::max(0.0, ms));
        }
        // The watcher is stopped and the events are unadvised before the history database is read,
        // so the count below is not taken while copying may still go on.
        skype->StopDbWatcher();
        recorder->Unadvise();
        skype = nullptr;

        const std::string burstPrefix = "burst_commit_to_new_messages_" + size;
        PrintLatencies(burstPrefix, burstLatencies);
        // Counts the distinct burst ids that reached the history database, so a message copied
        // twice cannot cover for one that is missing; with ids 300201 to 304200 the expected count
        // is 4000, and missed is 4000 minus that count.
        const long long copied = [&] {
            sqlite3* history = nullptr;
            sqlite3_open_v2(EncodeUtf8(account.history).c_str(), &history, SQLITE_OPEN_READONLY, nullptr);
            const std::string sql = "select count(distinct skype_id) from Messages where skype_id between " +
                                    std::to_string(firstBurstId) + " and " + std::to_string(lastBurstId);
            const long long value = Number(history, sql.c_str());
            sqlite3_close_v2(history);
            return value;
        }();
        bench::PrintValue(burstPrefix + "_missed",
                          static_cast<double>(static_cast<long long>(lastBurstId - firstBurstId + 1) - copied),
                          "messages");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_watch: %s\n", error.what());
        return 1;
    }
}
